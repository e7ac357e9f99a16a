#include "renderer/renderer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "images/font.h"
#include "pixels/pixels.h"
#include "view/viewport.h"

// What SDL 2.26 does with raw coordinates, as measured here under Xvfb/Mesa:
// - Points: the OpenGL renderer adds 0.5 itself and lights floor(c + 0.5); the
//   software renderer truncates and lights (int)c. They differ for any
//   fractional coordinate (10.5 lands on 11 and on 10).
// - Lines, by default: drawn as points, the ends rounded with roundf and
//   Bresenham between them, the end pixel included; but horizontal, vertical
//   and zero-length lines become 1-px rectangles at the raw coordinates, whose
//   edges then sit exactly on pixel centres at .5 and fall by the tie rule
//   (x 10.5 -> 10 but y 20.5 -> 21). The software renderer truncates the ends.
// - Native GL lines (SDL_HINT_RENDER_LINE_METHOD "2"), which add 0.5 and push
//   the end out by 0.25 px, still lose the last pixel of some lines under
//   Mesa and draw nothing at zero length.
// So this back end steps lines itself by the shared pixel rules and gives SDL
// only whole-pixel points: OpenGL's own +0.5 then hits the pixel centre
// (adding 0.5 here too would move everything a pixel right and down) and the
// software renderer's truncation changes nothing, so both light the same
// pixels.
//
// Batching, as counted in glDrawArrays calls on SDL 2.26's OpenGL renderer:
// SDL merges consecutive draws of one kind (textured quads, or points) with
// one texture and one blend mode into one call. Texture colour and alpha
// modulation travel in the vertices and split nothing, so a frame of 1000
// sprites is one call and its counters a second; lines and plots, being
// points of one draw colour, are one call too. A change of texture or blend
// mode, or of draw colour between points, starts a new call.

namespace {

/// A texture and the modulation and blend mode SDL currently holds for it, so
/// that they are set only when they change.
struct tex {
    SDL_Texture* t = nullptr;
    SDL_Color mod{255, 255, 255, 255};
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
};

/// One loaded image: as given (additive drawing) and with its alpha cut to 0 or
/// 255 at 0.5 (mask drawing, which SDL cannot do as an alpha test).
struct textures {
    tex full, cut;
    int w = 0, h = 0;  ///< px
};

SDL_Texture* maketex(SDL_Renderer* r, int w, int h, const std::uint8_t* rgba, SDL_ScaleMode scale) {
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    if (SDL_UpdateTexture(t, nullptr, rgba, w * 4) != 0 || SDL_SetTextureScaleMode(t, scale) != 0 ||
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    return t;
}

/// The glyphs of characters font::first..font::last in rows of 16 cells: set
/// pixels opaque white, clear pixels fully transparent.
constexpr int atlascols = 16;

SDL_Texture* makeatlas(SDL_Renderer* r) {
    constexpr int count = font::last - font::first + 1;
    constexpr int w = atlascols * font::cellw;
    constexpr int h = (count + atlascols - 1) / atlascols * font::cellh;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 0);
    for (int c = font::first; c <= font::last; ++c) {
        const std::uint8_t* rows = font::glyph(c);
        if (!rows) continue;
        const int cell = c - font::first;
        const int x0 = cell % atlascols * font::cellw;
        const int y0 = cell / atlascols * font::cellh;
        for (int y = 0; y < font::cellh; ++y) {
            for (int x = 0; x < font::cellw; ++x) {
                if (!(rows[y] & (0x80 >> x))) continue;
                const std::size_t at = (static_cast<std::size_t>(y0 + y) * w + x0 + x) * 4;
                std::memset(&px[at], 255, 4);
            }
        }
    }
    return maketex(r, w, h, px.data(), SDL_ScaleModeNearest);
}

class renderer final : public screen {
public:
    renderer(SDL_Renderer* ren, int w, int h) : ren_(ren), w_(w), h_(h) {}
    renderer(const renderer&) = delete;
    renderer& operator=(const renderer&) = delete;

    ~renderer() override {
        for (textures& p : pictures_) {
            SDL_DestroyTexture(p.full.t);
            SDL_DestroyTexture(p.cut.t);
        }
        if (glyphs_.t) SDL_DestroyTexture(glyphs_.t);
        if (area_) SDL_DestroyTexture(area_);
        SDL_DestroyRenderer(ren_);
    }

    bool makeglyphs() {
        glyphs_.t = makeatlas(ren_);
        return glyphs_.t != nullptr;
    }

    int loadimage(const image& img) override {
        if (!pixels::loadable(img)) return -1;
        std::vector<std::uint8_t> cut = img.rgba;
        for (std::size_t i = 3; i < cut.size(); i += 4) cut[i] = pixels::cut(cut[i]);
        textures p;
        p.w = img.w;
        p.h = img.h;
        p.full.t = maketex(ren_, img.w, img.h, img.rgba.data(), SDL_ScaleModeLinear);
        p.cut.t = maketex(ren_, img.w, img.h, cut.data(), SDL_ScaleModeLinear);
        if (!p.full.t || !p.cut.t) {
            if (p.full.t) SDL_DestroyTexture(p.full.t);
            if (p.cut.t) SDL_DestroyTexture(p.cut.t);
            return -1;
        }
        pictures_.push_back(p);
        return static_cast<int>(pictures_.size() - 1);
    }

    void cls() override {
        aim();
        SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
        SDL_RenderClear(ren_);
        pen_ = {0, 0, 0, 255};
    }

    void setblend(blend b) override { state_.mode = b; }
    void setcolor(int r, int g, int b) override { state_.setcolor(r, g, b); }
    void setalpha(float a) override { state_.setalpha(a); }
    void setscale(float sx, float sy) override {
        state_.sx = sx;
        state_.sy = sy;
    }

    void drawimage(int img, float x, float y) override {
        if (img < 0 || static_cast<std::size_t>(img) >= pictures_.size()) return;
        textures& p = pictures_[static_cast<std::size_t>(img)];
        tex* t = state_.mode == blend::add ? &p.full : &p.cut;
        if (!use(*t)) return;
        const float w = static_cast<float>(p.w) * state_.sx;
        const float h = static_cast<float>(p.h) * state_.sy;
        copy(t->t, nullptr, x - w / 2, y - h / 2, w, h);
    }

    void drawline(float x1, float y1, float x2, float y2) override {
        int ax, ay, bx, by;
        if (!pixels::pixelof(x1, ax) || !pixels::pixelof(y1, ay) || !pixels::pixelof(x2, bx) ||
            !pixels::pixelof(y2, by)) {
            return;
        }
        if (!usepen()) return;
        points_.clear();
        pixels::line(ax, ay, bx, by, [this](int x, int y) { keep(x, y); });
        flushpoints();
    }

    void plot(float x, float y) override {
        int px, py;
        if (!pixels::pixelof(x, px) || !pixels::pixelof(y, py)) return;
        if (!usepen()) return;
        points_.clear();
        keep(px, py);
        flushpoints();
    }

    void drawtext(std::string_view text, float x, float y) override {
        if (!use(glyphs_)) return;
        const float w = font::cellw * state_.sx;
        const float h = font::cellh * state_.sy;
        for (const char ch : text) {
            const int c = static_cast<unsigned char>(ch);
            if (c < font::first || c > font::last) continue;
            const int cell = c - font::first;
            const SDL_Rect src{cell % atlascols * font::cellw, cell / atlascols * font::cellh,
                               font::cellw, font::cellh};
            copy(glyphs_.t, &src, x, y, w, h);
            x += w;
        }
    }

    void present() override {
        if (scaled_) {
            // The area's texture scaled into the window, bars black.
            SDL_SetRenderTarget(ren_, nullptr);
            SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
            pen_ = {0, 0, 0, 255};
            SDL_RenderClear(ren_);
            const SDL_Rect to{view_.x, view_.y, view_.w, view_.h};
            SDL_RenderCopy(ren_, area_, nullptr, &to);
        }
        SDL_RenderPresent(ren_);
    }

private:
    /// At the top of a frame: draws into the window itself where it is the
    /// area's size, else into the area's texture for present() to scale.
    /// present() leaves the window the target, so the output's size is the
    /// window's (with a texture the target, SDL gives the texture's).
    void aim() {
        int ww = 0, wh = 0;
        if (SDL_GetRendererOutputSize(ren_, &ww, &wh) != 0) return;
        if (!aimed_ || ww != view_.winw || wh != view_.winh) retarget(ww, wh);
        SDL_SetRenderTarget(ren_, scaled_ ? area_ : nullptr);
    }

    void retarget(int ww, int wh) {
        aimed_ = true;
        view_ = viewport(ww, wh);
        const bool wanted = ww != w_ || wh != h_;
        if (wanted && !area_) {
            area_ =
                SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w_, h_);
            if (area_) SDL_SetTextureBlendMode(area_, SDL_BLENDMODE_NONE);
        }
        // Unscaled where the area's texture cannot be made: the area at the
        // window's top-left, cut off where the window is smaller.
        scaled_ = wanted && area_;
        if (scaled_) {
            const bool whole = view_.w % w_ == 0 && view_.h % h_ == 0;
            SDL_SetTextureScaleMode(area_, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        }
    }

    /// Readies texture t for drawing in the current state; false when the
    /// current state draws nothing. Mask mode is "opaque where the source alpha
    /// is at least 0.5": the texture's alpha is already 0 or 255 there, so it is
    /// blended at full alpha. (For alphas between 0.5 and 1 a texel is kept at
    /// texel alpha >= 0.5 rather than >= 0.5 / alpha; Driftwell only ever masks
    /// at alpha 1.)
    bool use(tex& t) {
        if (!state_.draws()) return false;
        const SDL_Color mod{state_.r, state_.g, state_.b, state_.modalpha()};
        if (mod.r != t.mod.r || mod.g != t.mod.g || mod.b != t.mod.b) {
            SDL_SetTextureColorMod(t.t, mod.r, mod.g, mod.b);
        }
        if (mod.a != t.mod.a) SDL_SetTextureAlphaMod(t.t, mod.a);
        t.mod = mod;
        const SDL_BlendMode m = state_.mode == blend::add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        if (m != t.mode) {
            SDL_SetTextureBlendMode(t.t, m);
            t.mode = m;
        }
        return true;
    }

    /// Readies the draw colour and blend mode for lines and points; false when
    /// the current state draws nothing (mask mode below alpha 0.5).
    bool usepen() {
        if (!state_.draws()) return false;
        const SDL_Color c{state_.r, state_.g, state_.b, state_.modalpha()};
        if (c.r != pen_.r || c.g != pen_.g || c.b != pen_.b || c.a != pen_.a) {
            SDL_SetRenderDrawColor(ren_, c.r, c.g, c.b, c.a);
            pen_ = c;
        }
        const SDL_BlendMode m = state_.mode == blend::add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        if (m != penmode_) {
            SDL_SetRenderDrawBlendMode(ren_, m);
            penmode_ = m;
        }
        return true;
    }

    /// Copies src of t to the rectangle at (x, y) of size w x h; a negative size
    /// mirrors the image.
    void copy(SDL_Texture* t, const SDL_Rect* src, float x, float y, float w, float h) {
        if (w >= 0 && h >= 0) {
            const SDL_FRect dst{x, y, w, h};
            SDL_RenderCopyF(ren_, t, src, &dst);
            return;
        }
        int flip = SDL_FLIP_NONE;
        if (w < 0) {
            x += w;
            w = -w;
            flip |= SDL_FLIP_HORIZONTAL;
        }
        if (h < 0) {
            y += h;
            h = -h;
            flip |= SDL_FLIP_VERTICAL;
        }
        const SDL_FRect dst{x, y, w, h};
        SDL_RenderCopyExF(ren_, t, src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    }

    void keep(int x, int y) {
        if (x >= 0 && x < w_ && y >= 0 && y < h_) {
            points_.push_back({static_cast<float>(x), static_cast<float>(y)});
        }
    }

    void flushpoints() {
        if (!points_.empty()) {
            SDL_RenderDrawPointsF(ren_, points_.data(), static_cast<int>(points_.size()));
        }
    }

    SDL_Renderer* ren_;
    int w_, h_;  ///< drawing area, px
    /// The area in the window, and the texture drawn into while the window is
    /// not the area's size.
    viewport view_{w_, h_};
    SDL_Texture* area_ = nullptr;
    bool scaled_ = false;
    bool aimed_ = false;  ///< the window's size has been looked at
    std::vector<textures> pictures_;
    tex glyphs_;
    std::vector<SDL_FPoint> points_;  ///< one line's pixels, reused
    pixels::state state_;

    // What SDL holds for lines and points.
    SDL_Color pen_{255, 255, 255, 255};
    SDL_BlendMode penmode_ = SDL_BLENDMODE_NONE;
};

}  // namespace

std::unique_ptr<screen> rendererscreen(SDL_Renderer* ren, int w, int h, std::string& error) {
    auto s = std::make_unique<renderer>(ren, w, h);
    if (!s->makeglyphs()) {
        error = std::string("cannot make the font texture: ") + SDL_GetError();
        return nullptr;  // the screen's destructor destroys the renderer
    }
    return s;
}
