// The SDL platform's devices: one window, its events turned into key, button
// and pointer state, and SDL's clock. What draws in the window is a screen of
// its own (sdl/surface.h, renderer/renderer.h), made by opensdl() (sdl/sdl.h).
//
// The pointer is given in world px (view/pointer.h), whatever size the window
// has. F11 and Alt+Enter switch between the window and fullscreen: the window
// made borderless and as large as its display, the area as large as fits in
// it, centred, black bars round it (drawn by the screen, which sizes itself to
// the window); the same keys bring the window back as it was.
#pragma once

#include <SDL.h>

#include <functional>

#include "platform/devices.h"
#include "platform/input.h"
#include "view/viewport.h"

class window final : public devices {
public:
    /// Takes over `win` and SDL itself: both end with the window, so whatever
    /// draws in it must be gone first.
    explicit window(SDL_Window* win);
    ~window() override;
    window(const window&) = delete;
    window& operator=(const window&) = delete;

    SDL_Window* sdlwindow() const { return win_; }
    /// Called when the window has been uncovered and must be shown whole again.
    void whenexposed(std::function<void()> f) { exposed_ = std::move(f); }

    /// Fullscreen on the window's display, or back to the window as it was
    /// before; does nothing when already so.
    void fullscreen(bool on);
    bool isfullscreen() const { return full_; }

    bool keydown(int vk) override;
    bool mousedown(int button) override;
    int mousex() override;
    int mousey() override;
    /// Also marks the top of a frame for the queries (see pump()): the frame
    /// loop reads the clock last thing before it presents.
    std::uint32_t millisecs() override;
    void delay(int ms) override;

private:
    void pump();
    void capture();
    /// F11, or Enter with Alt held: the fullscreen key.
    static bool togglekey(const SDL_KeyboardEvent& k);

    SDL_Window* win_;
    std::function<void()> exposed_;
    input in_;
    viewport view_;        ///< the area in the window as it is now
    bool managed_;         ///< a window manager runs (display/managed.h)
    bool full_ = false;    ///< fullscreen
    SDL_Rect windowed_{};  ///< the window's place and size before fullscreen, px
    bool captured_ = false;
    bool pumped_ = false;  ///< the server has been asked at least once
    Uint64 lastpump_ = 0;  ///< when it was last asked, performance-counter ticks
    const Uint64 pumpgap_ = SDL_GetPerformanceFrequency() / 1000;  ///< 1 ms
    static constexpr int checkevery = 16;  ///< queries between two looks at the clock
    int unchecked_ = 0;                    ///< queries left before the clock is read again
};
