// The canvas back end when SDL takes the window's surface away and cannot make
// a new one at once. SDL's dummy video driver, so no X server is needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "sdl/sdl.h"

namespace {

const char* const title = "Driftwell surface_test";

/// The window opensdl() made, found by its title.
SDL_Window* window() {
    for (Uint32 id = 1; id < 16; ++id) {
        SDL_Window* w = SDL_GetWindowFromID(id);
        if (w && std::strcmp(SDL_GetWindowTitle(w), title) == 0) return w;
    }
    return nullptr;
}

/// The window surface's pixel at (x, y), 0xRRGGBB.
std::uint32_t pixel(SDL_Window* win, int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(win);
    if (!s || s->format->BytesPerPixel != 4) return 0xDEADBEEF;
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
    std::uint32_t p = 0;
    std::memcpy(&p, row + x * 4, 4);
    return p & 0xFFFFFF;
}

TEST(Surface, DrawsOnWhileSdlHasNoSurfaceAndShowsTheFrameOnceItHasOne) {
    ASSERT_EQ(setenv("SDL_VIDEODRIVER", "dummy", 1), 0);
    opened o = opensdl(title, 1024, 768, backend::canvas);
    ASSERT_TRUE(o.scr) << o.why;
    SDL_Window* win = window();
    ASSERT_NE(win, nullptr);
    screen& p = *o.scr;
    p.setcolor(255, 0, 0);
    p.cls();
    p.plot(10, 10);
    p.present();
    ASSERT_EQ(pixel(win, 10, 10), 0xFF0000u);

    // A window so wide that SDL cannot make a surface for it: SDL drops the old
    // surface and has no new one. Drawing and presenting must go on regardless.
    SDL_SetWindowSize(win, 1 << 30, 1);
    for (int frame = 0; frame < 3; ++frame) {
        p.cls();
        p.plot(20, 20);
        p.present();
    }
    ASSERT_EQ(SDL_GetWindowSurface(win), nullptr) << "SDL made a surface after all";

    // Back to its size, SDL gives a surface again at the next present (the frame
    // drawn before that, into the canvas's own pixels, is lost), and the frames
    // after it are drawn into it and shown.
    SDL_SetWindowSize(win, 1024, 768);
    p.present();
    p.setcolor(0, 255, 0);
    p.cls();
    p.plot(30, 30);
    p.present();
    EXPECT_EQ(pixel(win, 30, 30), 0x00FF00u);
    EXPECT_EQ(pixel(win, 10, 10), 0u);
}

}  // namespace
