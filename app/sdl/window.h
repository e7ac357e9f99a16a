// The SDL platform: one window, its events turned into key, button and pointer
// state, SDL's clock, and a drawing back end it hands the drawing to.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>

#include "platform/input.h"
#include "platform/platform.h"

class window final : public platform {
public:
    /// Takes over `win` and SDL itself: both end with the window.
    explicit window(SDL_Window* win);
    ~window() override;
    window(const window&) = delete;
    window& operator=(const window&) = delete;

    SDL_Window* sdlwindow() const { return win_; }
    /// The back end that draws from now on.
    void drawwith(std::unique_ptr<screen> s) { screen_ = std::move(s); }
    /// Called when the window has been uncovered and must be shown whole again.
    void whenexposed(std::function<void()> f) { exposed_ = std::move(f); }

    int loadimage(const image& img) override { return screen_->loadimage(img); }
    void cls() override { screen_->cls(); }
    void setblend(blend b) override { screen_->setblend(b); }
    void setcolor(int r, int g, int b) override { screen_->setcolor(r, g, b); }
    void setalpha(float a) override { screen_->setalpha(a); }
    void setscale(float sx, float sy) override { screen_->setscale(sx, sy); }
    void drawimage(int img, float x, float y) override { screen_->drawimage(img, x, y); }
    void drawline(float x1, float y1, float x2, float y2) override {
        screen_->drawline(x1, y1, x2, y2);
    }
    void plot(float x, float y) override { screen_->plot(x, y); }
    void drawtext(std::string_view text, float x, float y) override {
        screen_->drawtext(text, x, y);
    }
    void present() override {
        screen_->present();
        unchecked_ = 0;  // the next frame's first query looks at the clock
    }

    bool keydown(int vk) override;
    bool mousedown(int button) override;
    int mousex() override;
    int mousey() override;
    std::uint32_t millisecs() override;
    void delay(int ms) override;

private:
    void pump();
    void capture();

    SDL_Window* win_;
    std::unique_ptr<screen> screen_;
    std::function<void()> exposed_;
    input in_;
    bool captured_ = false;
    bool pumped_ = false;  ///< the server has been asked at least once
    Uint64 lastpump_ = 0;  ///< when it was last asked, performance-counter ticks
    const Uint64 pumpgap_ = SDL_GetPerformanceFrequency() / 1000;  ///< 1 ms
    static constexpr int checkevery = 16;  ///< queries between two looks at the clock
    int unchecked_ = 0;                    ///< queries left before the clock is read again
};
