#include "sdl.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "font.h"
#include "input.h"

// Lines and points. The pixel meant by coordinate c is floor(c + 0.5): the
// caller's coordinates are taken at pixel centres. A 1-px line lights the
// pixels a Direct3D or OpenGL rasteriser lights for it (the diamond-exit rule):
// from its start pixel up to, but not including, its end pixel, one pixel per
// step along the longer axis; a line of zero length lights nothing. (That is
// why the streak drawing plots its end pixel as well: with additive blending
// that pixel is counted once, like every other.)
//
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
// So this layer rounds the ends to pixels and steps the line itself, and gives
// SDL only whole-pixel points: OpenGL's own +0.5 then hits the pixel centre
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
// mode, or of draw colour between points, starts a new call. Naming a render
// driver turns SDL's batching off (one call per draw) unless
// SDL_HINT_RENDER_BATCHING asks for it, hence that hint below.

namespace {

/// Windows virtual-key code for each SDL scancode, by key position; 0 for
/// keys Driftwell has no code for.
constexpr std::array<std::uint8_t, SDL_SCANCODE_RGUI + 1> vkeys = [] {
    std::array<std::uint8_t, SDL_SCANCODE_RGUI + 1> t{};
    for (int i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = static_cast<std::uint8_t>('A' + i);
    for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_1 + i] = static_cast<std::uint8_t>('1' + i);
    t[SDL_SCANCODE_0] = '0';
    for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F1 + i] = static_cast<std::uint8_t>(112 + i);
    for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_KP_1 + i] = static_cast<std::uint8_t>(97 + i);
    t[SDL_SCANCODE_KP_0] = 96;
    t[SDL_SCANCODE_RETURN] = 13;
    t[SDL_SCANCODE_ESCAPE] = 27;
    t[SDL_SCANCODE_BACKSPACE] = 8;
    t[SDL_SCANCODE_TAB] = 9;
    t[SDL_SCANCODE_SPACE] = 32;
    t[SDL_SCANCODE_MINUS] = 189;
    t[SDL_SCANCODE_EQUALS] = 187;
    t[SDL_SCANCODE_LEFTBRACKET] = 219;
    t[SDL_SCANCODE_RIGHTBRACKET] = 221;
    t[SDL_SCANCODE_BACKSLASH] = 220;
    t[SDL_SCANCODE_SEMICOLON] = 186;
    t[SDL_SCANCODE_APOSTROPHE] = 222;
    t[SDL_SCANCODE_GRAVE] = 192;
    t[SDL_SCANCODE_COMMA] = 188;
    t[SDL_SCANCODE_PERIOD] = 190;
    t[SDL_SCANCODE_SLASH] = 191;
    t[SDL_SCANCODE_NONUSBACKSLASH] = 226;
    t[SDL_SCANCODE_CAPSLOCK] = 20;
    t[SDL_SCANCODE_PRINTSCREEN] = 44;
    t[SDL_SCANCODE_SCROLLLOCK] = 145;
    t[SDL_SCANCODE_PAUSE] = 19;
    t[SDL_SCANCODE_INSERT] = 45;
    t[SDL_SCANCODE_HOME] = 36;
    t[SDL_SCANCODE_PAGEUP] = 33;
    t[SDL_SCANCODE_DELETE] = 46;
    t[SDL_SCANCODE_END] = 35;
    t[SDL_SCANCODE_PAGEDOWN] = 34;
    t[SDL_SCANCODE_RIGHT] = 39;
    t[SDL_SCANCODE_LEFT] = 37;
    t[SDL_SCANCODE_DOWN] = 40;
    t[SDL_SCANCODE_UP] = 38;
    t[SDL_SCANCODE_NUMLOCKCLEAR] = 144;
    t[SDL_SCANCODE_KP_DIVIDE] = 111;
    t[SDL_SCANCODE_KP_MULTIPLY] = 106;
    t[SDL_SCANCODE_KP_MINUS] = 109;
    t[SDL_SCANCODE_KP_PLUS] = 107;
    t[SDL_SCANCODE_KP_ENTER] = 13;
    t[SDL_SCANCODE_KP_PERIOD] = 110;
    t[SDL_SCANCODE_APPLICATION] = 93;
    t[SDL_SCANCODE_LCTRL] = t[SDL_SCANCODE_RCTRL] = 17;
    t[SDL_SCANCODE_LSHIFT] = t[SDL_SCANCODE_RSHIFT] = 16;
    t[SDL_SCANCODE_LALT] = t[SDL_SCANCODE_RALT] = 18;
    t[SDL_SCANCODE_LGUI] = 91;
    t[SDL_SCANCODE_RGUI] = 92;
    return t;
}();

int vkey(SDL_Scancode s) {
    const auto i = static_cast<std::size_t>(s);
    return i < vkeys.size() ? vkeys[i] : 0;
}

/// Driftwell's button number for an SDL button; 0 for others.
int buttonof(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return 1;
        case SDL_BUTTON_RIGHT:
            return 2;
        case SDL_BUTTON_MIDDLE:
            return 3;
        default:
            return 0;
    }
}

/// The pixel meant by coordinate c (pixel centres at whole coordinates + 0.5).
/// Far-off coordinates are held at `reach` so the integer steps stay small;
/// false for NaN.
bool pixelof(float c, int& p) {
    constexpr float reach = 16384;  ///< px beyond the area's origin that still count
    if (std::isnan(c)) return false;
    p = static_cast<int>(std::floor(std::clamp(c, -reach, reach) + 0.5f));
    return true;
}

/// 0..1 to 0..255, rounded; outside values held at the ends, NaN as 0.
Uint8 byteof(float a) {
    if (!(a > 0)) return 0;
    if (a >= 1) return 255;
    return static_cast<Uint8>(std::lround(a * 255));
}

/// A texture and the modulation and blend mode SDL currently holds for it, so
/// that they are set only when they change.
struct tex {
    SDL_Texture* t = nullptr;
    SDL_Color mod{255, 255, 255, 255};
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
};

/// One loaded image: as given (additive drawing) and with its alpha cut to 0 or
/// 255 at 0.5 (mask drawing, which SDL cannot do as an alpha test).
struct picture {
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

class sdl final : public platform {
public:
    sdl(SDL_Window* win, SDL_Renderer* ren, int w, int h) : win_(win), ren_(ren), w_(w), h_(h) {}
    sdl(const sdl&) = delete;
    sdl& operator=(const sdl&) = delete;

    ~sdl() override {
        if (captured_) SDL_CaptureMouse(SDL_FALSE);
        for (picture& p : pictures_) {
            SDL_DestroyTexture(p.full.t);
            SDL_DestroyTexture(p.cut.t);
        }
        if (glyphs_.t) SDL_DestroyTexture(glyphs_.t);
        SDL_DestroyRenderer(ren_);
        SDL_DestroyWindow(win_);
        SDL_Quit();
    }

    bool makeglyphs() {
        glyphs_.t = makeatlas(ren_);
        return glyphs_.t != nullptr;
    }

    int loadimage(const image& img) override {
        constexpr int most = 16384;  ///< px a side; beyond any texture limit
        if (img.w <= 0 || img.h <= 0 || img.w > most || img.h > most ||
            img.rgba.size() != static_cast<std::size_t>(img.w) * img.h * 4) {
            return -1;
        }
        std::vector<std::uint8_t> cut = img.rgba;
        for (std::size_t i = 3; i < cut.size(); i += 4) cut[i] = cut[i] >= 128 ? 255 : 0;
        picture p;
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
        SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
        SDL_RenderClear(ren_);
        pen_ = {0, 0, 0, 255};
    }

    void setblend(blend b) override { mode_ = b; }
    void setcolor(int r, int g, int b) override {
        rgb_ = {static_cast<Uint8>(std::clamp(r, 0, 255)),
                static_cast<Uint8>(std::clamp(g, 0, 255)),
                static_cast<Uint8>(std::clamp(b, 0, 255)), 255};
    }
    void setalpha(float a) override {
        alpha_ = byteof(a);
        opaque_ = a >= 0.5f;
    }
    void setscale(float sx, float sy) override {
        sx_ = sx;
        sy_ = sy;
    }

    void drawimage(int img, float x, float y) override {
        if (img < 0 || static_cast<std::size_t>(img) >= pictures_.size()) return;
        picture& p = pictures_[static_cast<std::size_t>(img)];
        tex* t = mode_ == blend::add ? &p.full : &p.cut;
        if (!use(*t)) return;
        const float w = static_cast<float>(p.w) * sx_;
        const float h = static_cast<float>(p.h) * sy_;
        copy(t->t, nullptr, x - w / 2, y - h / 2, w, h);
    }

    void drawline(float x1, float y1, float x2, float y2) override {
        int ax, ay, bx, by;
        if (!pixelof(x1, ax) || !pixelof(y1, ay) || !pixelof(x2, bx) || !pixelof(y2, by)) return;
        if (!usepen()) return;
        // Bresenham from pixel (ax, ay) up to pixel (bx, by), which is left out.
        points_.clear();
        const int dx = std::abs(bx - ax), sx = ax < bx ? 1 : -1;
        const int dy = -std::abs(by - ay), sy = ay < by ? 1 : -1;
        int err = dx + dy;
        while (ax != bx || ay != by) {
            keep(ax, ay);
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                ax += sx;
            }
            if (e2 <= dx) {
                err += dx;
                ay += sy;
            }
        }
        flushpoints();
    }

    void plot(float x, float y) override {
        int px, py;
        if (!pixelof(x, px) || !pixelof(y, py)) return;
        if (!usepen()) return;
        points_.clear();
        keep(px, py);
        flushpoints();
    }

    void drawtext(std::string_view text, float x, float y) override {
        if (!use(glyphs_)) return;
        const float w = font::cellw * sx_;
        const float h = font::cellh * sy_;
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

    void present() override { SDL_RenderPresent(ren_); }

    bool keydown(int vk) override {
        pump();
        return in_.keydown(vk);
    }
    bool mousedown(int button) override {
        pump();
        return in_.buttondown(button);
    }
    int mousex() override {
        pump();
        return in_.x();
    }
    int mousey() override {
        pump();
        return in_.y();
    }

    std::uint32_t millisecs() override { return SDL_GetTicks(); }
    void delay(int ms) override {
        if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
    }

private:
    /// Readies texture t for drawing in the current state; false when the
    /// current state draws nothing. Mask mode is "opaque where the source alpha
    /// is at least 0.5": the texture's alpha is already 0 or 255 there, so it is
    /// blended at full alpha, and an alpha below 0.5 leaves no texel to draw.
    /// (For alphas between 0.5 and 1 a texel is kept at texel alpha >= 0.5 rather
    /// than >= 0.5 / alpha; Driftwell only ever masks at alpha 1.)
    bool use(tex& t) {
        const bool add = mode_ == blend::add;
        if (!add && !opaque_) return false;
        const SDL_Color mod{rgb_.r, rgb_.g, rgb_.b, add ? alpha_ : Uint8{255}};
        if (mod.r != t.mod.r || mod.g != t.mod.g || mod.b != t.mod.b) {
            SDL_SetTextureColorMod(t.t, mod.r, mod.g, mod.b);
        }
        if (mod.a != t.mod.a) SDL_SetTextureAlphaMod(t.t, mod.a);
        t.mod = mod;
        const SDL_BlendMode m = add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        if (m != t.mode) {
            SDL_SetTextureBlendMode(t.t, m);
            t.mode = m;
        }
        return true;
    }

    /// Readies the draw colour and blend mode for lines and points; false when
    /// the current state draws nothing (mask mode below alpha 0.5).
    bool usepen() {
        const bool add = mode_ == blend::add;
        if (!add && !opaque_) return false;
        const SDL_Color c{rgb_.r, rgb_.g, rgb_.b, add ? alpha_ : Uint8{255}};
        if (c.r != pen_.r || c.g != pen_.g || c.b != pen_.b || c.a != pen_.a) {
            SDL_SetRenderDrawColor(ren_, c.r, c.g, c.b, c.a);
            pen_ = c;
        }
        const SDL_BlendMode m = add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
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

    /// Takes in every pending window event. Asking the X server costs several
    /// microseconds, and a frame at the particle cap asks up to two thousand
    /// times, so the server is asked at most once a millisecond; an event is
    /// then taken in at most that much later than it arrived.
    void pump() {
        const Uint64 now = SDL_GetPerformanceCounter();
        if (pumped_ && now - lastpump_ < pumpgap_) return;
        pumped_ = true;
        lastpump_ = now;
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            switch (e.type) {
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    if (const int vk = vkey(e.key.keysym.scancode)) {
                        in_.key(vk, e.type == SDL_KEYDOWN, e.key.repeat != 0);
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                    in_.button(buttonof(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
                    capture();
                    break;
                case SDL_MOUSEMOTION:
                    in_.motion(e.motion.x, e.motion.y);
                    break;
                case SDL_WINDOWEVENT:
                    // The close box and Alt+F4 (SDL_WINDOWEVENT_CLOSE, then
                    // SDL_QUIT) are ignored: only Escape ends Driftwell.
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                        e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                        in_.focus();
                        capture();
                    }
                    break;
                default:
                    break;
            }
        }
    }

    /// Holds the mouse while any button is down, so that motion and the
    /// release still arrive from outside the window.
    void capture() {
        const bool want = in_.anybutton();
        if (want != captured_ && SDL_CaptureMouse(want ? SDL_TRUE : SDL_FALSE) == 0) {
            captured_ = want;
        }
    }

    SDL_Window* win_;
    SDL_Renderer* ren_;
    int w_, h_;  ///< drawing area, px
    std::vector<picture> pictures_;
    tex glyphs_;
    std::vector<SDL_FPoint> points_;  ///< one line's pixels, reused

    // The drawing state.
    blend mode_ = blend::mask;
    SDL_Color rgb_{255, 255, 255, 255};
    Uint8 alpha_ = 255;   ///< current alpha, 0..255
    bool opaque_ = true;  ///< current alpha >= 0.5
    float sx_ = 1, sy_ = 1;

    // What SDL holds for lines and points.
    SDL_Color pen_{255, 255, 255, 255};
    SDL_BlendMode penmode_ = SDL_BLENDMODE_NONE;

    input in_;
    bool captured_ = false;
    bool pumped_ = false;  ///< the server has been asked at least once
    Uint64 lastpump_ = 0;  ///< when it was last asked, performance-counter ticks
    const Uint64 pumpgap_ = SDL_GetPerformanceFrequency() / 1000;  ///< 1 ms
};

}  // namespace

std::unique_ptr<platform> opensdl(const char* title, int w, int h, std::string& error) {
    // SIGINT and SIGTERM keep their default action and end the process; SDL
    // would otherwise turn them into an SDL_QUIT that Driftwell ignores.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A click that brings the window to the front counts as a click. SDL would
    // drop a press that arrives within 10 ms of gaining the focus, and since
    // events are taken in only when the frame asks, "within 10 ms" is any press
    // taken in together with the focus change.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    auto fail = [&](const char* what) {
        error = std::string(what) + ": " + SDL_GetError();
        SDL_Quit();
        return nullptr;
    };

    // Without a reachable X11 or Wayland display SDL quietly settles for an
    // invisible window ("offscreen" or "dummy"); that is only wanted when the
    // user asked for it by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(chosen && *chosen)) {
        error = "cannot open the window: no X11 or Wayland display is reachable (is DISPLAY set?)";
        SDL_Quit();
        return nullptr;
    }

    // A window made for OpenGL up front spares SDL re-creating it for the
    // OpenGL renderer; without OpenGL an ordinary window serves the software one.
    const Uint32 flags = SDL_WINDOW_SHOWN;
    SDL_Window* win = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                       flags | SDL_WINDOW_OPENGL);
    if (!win) {
        win = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    }
    if (!win) return fail("cannot open the window");

    // OpenGL preferred, software if it fails; never synchronised with the
    // vertical blank. Naming a driver turns SDL's batching off unless asked for.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_Renderer* ren = SDL_CreateRenderer(win, -1, 0);
    if (!ren) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!ren) {
        SDL_DestroyWindow(win);
        return fail("cannot draw in the window");
    }

    auto p = std::make_unique<sdl>(win, ren, w, h);
    if (!p->makeglyphs()) {
        error = std::string("cannot make the font texture: ") + SDL_GetError();
        return nullptr;  // p's destructor closes the window and SDL
    }
    SDL_StopTextInput();  // keys are read as keys; no text composition
    p->cls();
    p->present();
    return p;
}
