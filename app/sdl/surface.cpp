#include "sdl/surface.h"

#include <algorithm>

namespace {

/// Whether the canvas can draw straight into s's pixels for a w x h area:
/// 32-bit pixels with the colour in the low 24 bits as 0xRRGGBB, no locking.
bool suits(const SDL_Surface* s, int w, int h) {
    const Uint32 f = s->format->format;
    return (f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888) && !SDL_MUSTLOCK(s) &&
           s->pixels && s->w >= w && s->h >= h && s->pitch % 4 == 0;
}

}  // namespace

surface::surface(SDL_Window* win, SDL_Surface* s, int w, int h)
    : canvas(w, h, suits(s, w, h) ? static_cast<std::uint32_t*>(s->pixels) : nullptr, s->pitch / 4),
      win_(win) {
    bind(s);
}

void surface::bind(SDL_Surface* s) {
    surf_ = s;
    inplace_ = suits(s, width(), height());
    if (inplace_) {
        drawinto(static_cast<std::uint32_t*>(s->pixels), s->pitch / 4);
    } else {
        drawintoown();
    }
    all_ = true;
}

std::string surface::describe() const {
    if (!surf_) return "no surface from SDL";
    std::string text = SDL_GetPixelFormatName(surf_->format->format);
    text += inplace_ ? ", drawn in place" : ", converted from the canvas's own pixels";
    return text;
}

bool surface::convert(const boxes::box& b) {
    const int x1 = std::min(b.x1, surf_->w), y1 = std::min(b.y1, surf_->h);
    if (b.x0 >= x1 || b.y0 >= y1) return true;
    if (SDL_MUSTLOCK(surf_) && SDL_LockSurface(surf_) != 0) return false;
    const int bpp = surf_->format->BytesPerPixel;
    const int ok = SDL_ConvertPixels(x1 - b.x0, y1 - b.y0, SDL_PIXELFORMAT_ARGB8888,
                                     pixels() + static_cast<std::size_t>(b.y0) * pitch() + b.x0,
                                     pitch() * 4, surf_->format->format,
                                     static_cast<std::uint8_t*>(surf_->pixels) +
                                         static_cast<std::size_t>(b.y0) * surf_->pitch +
                                         static_cast<std::size_t>(b.x0) * bpp,
                                     surf_->pitch);
    if (SDL_MUSTLOCK(surf_)) SDL_UnlockSurface(surf_);
    return ok == 0;
}

void surface::present() {
    // Without a surface since SDL last failed to make one: ask again.
    if (!surf_ && !rebind()) {
        takechanged();  // nowhere to show it
        return;
    }
    settle();
    const std::vector<boxes::box> changed = boxes::of(takechanged());
    if (!all_ && changed.empty()) return;

    int status = 0;
    if (all_) {
        status =
            inplace_ || convert({0, 0, width(), height()}) ? SDL_UpdateWindowSurface(win_) : -1;
    } else {
        rects_.clear();
        bool converted = true;
        for (const boxes::box& b : changed) {
            rects_.push_back({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
            converted = converted && (inplace_ || convert(b));
        }
        status = converted ? SDL_UpdateWindowSurfaceRects(win_, rects_.data(),
                                                          static_cast<int>(rects_.size()))
                           : -1;
    }
    if (status != 0) {
        // SDL made the surface invalid (the window changed size, say), or it
        // could not be locked. A frame drawn into an old surface is lost; the
        // next is drawn into the new one, and shown whole either way.
        rebind();
        return;
    }
    all_ = false;
}

bool surface::rebind() {
    all_ = true;
    if (SDL_Surface* s = SDL_GetWindowSurface(win_)) {
        bind(s);
        return true;
    }
    // SDL frees the old surface before it tries to make a new one, so the
    // canvas must not draw into its pixels any more: it draws into its own
    // until SDL gives a surface again.
    surf_ = nullptr;
    inplace_ = false;
    drawintoown();
    return false;
}

std::unique_ptr<surface> surfacescreen(SDL_Window* win, int w, int h, std::string& error) {
    // Without this SDL 2.26 on X11 backs the surface with an OpenGL texture,
    // which on a software OpenGL makes each present several times slower
    // (bench/README.md has the figures).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* s = SDL_GetWindowSurface(win);
    if (!s) {
        error = std::string("cannot get the window's surface: ") + SDL_GetError();
        return nullptr;
    }
    return std::make_unique<surface>(win, s, w, h);
}
