// The web page's devices: the pointer, keys and focus as the page's script hands
// them over (page.js), and the clock of performance.now(). The browser delivers
// input between two display callbacks, never during a frame, so a query only
// reads the state. What is drawn goes on the page's <canvas> through a screen of
// its own (web/view.h).
#pragma once

#include <cstdint>

#include "platform/devices.h"
#include "platform/input.h"

class page final : public devices {
public:
    /// Fed with the page's input from now on.
    page();
    ~page() override;
    page(const page&) = delete;
    page& operator=(const page&) = delete;

    /// The page the script's input goes to (page.cpp's driftwell_key() and the
    /// like): the one made last, nullptr before.
    static page* shown() { return shown_; }
    /// What the page's script feeds: keys, buttons, the pointer, focus.
    input& events() { return in_; }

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
    input in_;
};
