// The SDL platform's devices: one window, its events turned into key, button
// and pointer state, and SDL's clock. What draws in the window is a screen of
// its own (sdl/surface.h, renderer/renderer.h), made by opensdl() (sdl/sdl.h).
#pragma once

#include <SDL.h>

#include <functional>

#include "platform/devices.h"
#include "platform/input.h"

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

    SDL_Window* win_;
    std::function<void()> exposed_;
    input in_;
    bool captured_ = false;
    bool pumped_ = false;  ///< the server has been asked at least once
    Uint64 lastpump_ = 0;  ///< when it was last asked, performance-counter ticks
    const Uint64 pumpgap_ = SDL_GetPerformanceFrequency() / 1000;  ///< 1 ms
    static constexpr int checkevery = 16;  ///< queries between two looks at the clock
    int unchecked_ = 0;                    ///< queries left before the clock is read again
};
