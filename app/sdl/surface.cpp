#include "sdl/surface.h"

#include <algorithm>

namespace {

/// Whether s's pixels are 32-bit with the colour in the low 24 bits as
/// 0xRRGGBB and need no locking: the canvas and the scaler write such pixels.
bool direct(const SDL_Surface* s) {
    const Uint32 f = s->format->format;
    return (f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888) && !SDL_MUSTLOCK(s) &&
           s->pixels && s->pitch % 4 == 0;
}

/// Whether the window shows a w x h area pixel for pixel: exactly that size.
bool unscaled(const SDL_Surface* s, int w, int h) {
    return s->w == w && s->h == h;
}

/// Whether the canvas can draw straight into s's pixels for a w x h area.
bool suits(const SDL_Surface* s, int w, int h) {
    return direct(s) && unscaled(s, w, h);
}

}  // namespace

surface::surface(SDL_Window* win, SDL_Surface* s, int w, int h)
    : canvas(w, h, suits(s, w, h) ? static_cast<std::uint32_t*>(s->pixels) : nullptr, s->pitch / 4),
      win_(win),
      view_(s->w, s->h) {
    bind(s);
}

void surface::bind(SDL_Surface* s) {
    surf_ = s;
    inplace_ = suits(s, width(), height());
    view_ = viewport(s->w, s->h);
    scaler_.reset();
    scaled_.clear();
    reach_ = boxes::unscaled;
    if (!unscaled(s, width(), height())) {
        scaler_ = std::make_unique<scaler>(view_);
        // Scaled, every unchanged px a box takes in costs more window px.
        reach_ = boxes::scaled(double(view_.w) * view_.h / (double(width()) * height()));
        if (!direct(s)) scaled_.assign(static_cast<std::size_t>(s->w) * s->h, 0xff000000u);
    }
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
    if (scaler_) {
        text += ", scaled from the canvas's own pixels to " + std::to_string(view_.w) + "x" +
                std::to_string(view_.h) + " in a " + std::to_string(view_.winw) + "x" +
                std::to_string(view_.winh) + " window";
    } else {
        text += inplace_ ? ", drawn in place" : ", converted from the canvas's own pixels";
    }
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

bool surface::convertscaled(const region& b) {
    if (b.empty()) return true;
    if (SDL_MUSTLOCK(surf_) && SDL_LockSurface(surf_) != 0) return false;
    const int bpp = surf_->format->BytesPerPixel;
    const int ok = SDL_ConvertPixels(
        b.width(), b.height(), SDL_PIXELFORMAT_ARGB8888,
        scaled_.data() + static_cast<std::size_t>(b.y0) * surf_->w + b.x0, surf_->w * 4,
        surf_->format->format,
        static_cast<std::uint8_t*>(surf_->pixels) + static_cast<std::size_t>(b.y0) * surf_->pitch +
            static_cast<std::size_t>(b.x0) * bpp,
        surf_->pitch);
    if (SDL_MUSTLOCK(surf_)) SDL_UnlockSurface(surf_);
    return ok == 0;
}

bool surface::presentscaled(const std::vector<boxes::box>& changed) {
    const bool straight = scaled_.empty();
    std::uint32_t* dst = straight ? static_cast<std::uint32_t*>(surf_->pixels) : scaled_.data();
    const std::ptrdiff_t dpitch = straight ? surf_->pitch / 4 : surf_->w;
    if (all_) {
        scaler_->drawall(pixels(), pitch(), dst, dpitch);
        return (straight || convertscaled({0, 0, surf_->w, surf_->h})) &&
               SDL_UpdateWindowSurface(win_) == 0;
    }
    rects_.clear();
    bool converted = true;
    for (const boxes::box& b : changed) {
        const region r = scaler_->draw(pixels(), pitch(), dst, dpitch, {b.x0, b.y0, b.x1, b.y1});
        if (r.empty()) continue;
        rects_.push_back({r.x0, r.y0, r.width(), r.height()});
        converted = converted && (straight || convertscaled(r));
    }
    // Boxes next to each other may round out to overlapping window px: sent
    // twice, they are only shown twice.
    return converted &&
           (rects_.empty() || SDL_UpdateWindowSurfaceRects(win_, rects_.data(),
                                                           static_cast<int>(rects_.size())) == 0);
}

void surface::present() {
    // Without a surface since SDL last failed to make one: ask again.
    if (!surf_ && !rebind()) {
        takechanged();  // nowhere to show it
        return;
    }
    settle();
    const std::vector<boxes::box> changed = boxes::of(takechanged(), reach_);
    if (!all_ && changed.empty()) return;

    int status = 0;
    if (scaler_) {
        status = presentscaled(changed) ? 0 : -1;
    } else if (all_) {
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
