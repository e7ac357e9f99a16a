/*
 * Chooses between a native Wayland window and SDL's, and opens the former. An empty result tells
 * the caller to use SDL, with SDL_VIDEODRIVER set beforehand where a driver is to be preferred.
 * Otherwise the result holds the window and a canvas on it.
 */
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "images/icon.h"
#include "sdl/choice.h"
#include "wayland/client.h"
#include "wayland/room.h"
#include "wayland/shmcanvas.h"
#include "wayland/wayland.h"

std::optional<opened> openwayland(const char* title, int w, int h) {
    const auto value = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    windowingfacts f{value("SDL_VIDEODRIVER"), value("WAYLAND_DISPLAY"), value("DISPLAY"),
                     std::nullopt};
    std::unique_ptr<client> c;
    windowingchoice wc = choosewindowing(f);
    if (wc.ask) {
        std::string why;
        // The choice is made again with the answer filled in; a failed connection counts as no
        // server frames.
        c = client::connect(why);
        f.serverframes = c && c->serverframes(why);
        wc = choosewindowing(f);
    }
    if (wc.use == windowing::sdl) {
        // Read by SDL's own getenv when its video starts; the environment's
        // own setting, when there is one, is kept.
        if (!wc.sdldriver.empty()) setenv("SDL_VIDEODRIVER", wc.sdldriver.c_str(), 0);
        return std::nullopt;
    }
    std::string why;
    // The connection passes to the room here, so a failed open closes it too.
    std::unique_ptr<room> r = room::open(std::move(c), title, appid, w, h, why);
    if (!r) {
        // SDL's window, on X11 where there is one, is better than none.
        std::fprintf(stderr, "driftwell: cannot open the Wayland window: %s; opening SDL's\n",
                     why.c_str());
        if (!f.display.empty()) setenv("SDL_VIDEODRIVER", "x11", 0);
        return std::nullopt;
    }
    opened out;
    out.why = wc.why;
    auto p = std::make_unique<shmcanvas>(*r);
    p->cls();
    p->present();
    out.drawing = backend::canvas;
    // Moving the pointer leaves the room at its address, so the canvas made on *r still refers to
    // it.
    out.dev = std::move(r);
    out.scr = std::move(p);
    return out;
}
