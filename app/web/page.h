// The platform in a web page: the CPU canvas, shown on the page's <canvas>; the
// pointer, keys and focus as the page's script hands them over (page.js); the
// clock of performance.now(). The browser delivers input between two display
// callbacks, never during a frame, so a query only reads the state.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas/canvas.h"
#include "platform/input.h"
#include "platform/platform.h"

class page final : public platform {
public:
    /// A drawing area of world::width x world::height px, sized on the page and
    /// shown black, and fed with the page's input from now on.
    page();
    ~page() override;
    page(const page&) = delete;
    page& operator=(const page&) = delete;

    /// The page the script's input goes to (page.cpp's driftwell_key() and the
    /// like): the one made last, nullptr before.
    static page* shown() { return shown_; }
    /// What the page's script feeds: keys, buttons, the pointer, focus.
    input& events() { return in_; }

    int loadimage(const image& img) override { return c_.loadimage(img); }
    void cls() override { c_.cls(); }
    void setblend(blend b) override { c_.setblend(b); }
    void setcolor(int r, int g, int b) override { c_.setcolor(r, g, b); }
    void setalpha(float a) override { c_.setalpha(a); }
    void setscale(float sx, float sy) override { c_.setscale(sx, sy); }
    void drawimage(int img, float x, float y) override { c_.drawimage(img, x, y); }
    void drawline(float x1, float y1, float x2, float y2) override { c_.drawline(x1, y1, x2, y2); }
    void plot(float x, float y) override { c_.plot(x, y); }
    void drawtext(std::string_view text, float x, float y) override { c_.drawtext(text, x, y); }
    /// Puts the rows of what changed since the last present on the page's <canvas>.
    void present() override;

    bool keydown(int vk) override { return in_.keydown(vk); }
    bool mousedown(int button) override { return in_.buttondown(button); }
    int mousex() override { return in_.x(); }
    int mousey() override { return in_.y(); }
    std::uint32_t millisecs() override;
    /// A time on the page's clock (performance.now()'s, as the display's callbacks
    /// are given their beat's), ms, as millisecs() gives it.
    static std::uint32_t msof(double t) {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(t));
    }
    /// Returns at once: a page cannot sleep, and the display's callbacks pace it.
    void delay(int) override {}

private:
    static page* shown_;
    canvas c_;
    input in_;
    std::vector<std::uint8_t> rgba_;  ///< rows as the <canvas> takes them, R G B A
};
