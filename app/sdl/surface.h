// The canvas back end's window side: the CPU canvas draws into the window's
// surface, and present() shows the rows that changed. Where SDL's window
// surface is not 32-bit XRGB or ARGB, or must be locked, the canvas draws into
// pixels of its own that present() converts.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "canvas.h"
#include "screen.h"

class surface final : public screen {
public:
    /// Use surfacescreen().
    surface(SDL_Window* win, SDL_Surface* s, int w, int h);
    surface(const surface&) = delete;
    surface& operator=(const surface&) = delete;

    int loadimage(const image& img) override { return canvas_->loadimage(img); }
    void cls() override { canvas_->cls(); }
    void setblend(blend b) override { canvas_->setblend(b); }
    void setcolor(int r, int g, int b) override { canvas_->setcolor(r, g, b); }
    void setalpha(float a) override { canvas_->setalpha(a); }
    void setscale(float sx, float sy) override { canvas_->setscale(sx, sy); }
    void drawimage(int img, float x, float y) override { canvas_->drawimage(img, x, y); }
    void drawline(float x1, float y1, float x2, float y2) override {
        canvas_->drawline(x1, y1, x2, y2);
    }
    void plot(float x, float y) override { canvas_->plot(x, y); }
    void drawtext(std::string_view text, float x, float y) override {
        canvas_->drawtext(text, x, y);
    }
    /// Shows the rows drawn or cleared since the last present (in bands, those
    /// a few rows apart merged), or everything after redrawall().
    void present() override;

    /// Shows the whole area at the next present (the window was exposed).
    void redrawall() { all_ = true; }
    /// The surface's pixel format, and whether the canvas draws in it in place.
    std::string describe() const;
    /// The canvas that draws (for tests and benchmarks choosing its kernels).
    canvas& drawing() { return *canvas_; }

private:
    /// Points the drawing at surface s: in place when its pixels suit the
    /// canvas, else at the canvas's own pixels.
    void bind(SDL_Surface* s);
    /// Copies rows [first, last) of the canvas into the surface, converting.
    bool convert(int first, int last);

    SDL_Window* win_;
    SDL_Surface* surf_ = nullptr;
    int w_, h_;  ///< drawing area, px
    bool inplace_ = false;
    bool all_ = true;                 ///< show everything at the next present
    std::vector<std::uint32_t> own_;  ///< the canvas's pixels when not drawn in place
    std::unique_ptr<canvas> canvas_;
    std::vector<SDL_Rect> rects_;
};

/// A screen drawing with the CPU canvas into window win's w x h drawing area,
/// through the window's surface in the X server's shared memory where SDL can
/// (SDL_HINT_FRAMEBUFFER_ACCELERATION is set to "0" at normal priority, so the
/// environment still wins). nullptr with `error` set when SDL gives no surface.
std::unique_ptr<surface> surfacescreen(SDL_Window* win, int w, int h, std::string& error);
