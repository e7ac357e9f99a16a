// A scripted platform for driving the frame loop without a window: one object
// that is both the screen and the devices (give it to the game as both), and
// may watch the frame's landmarks too. It records every call in order, in one
// log, with the drawing state it leaves, answers device queries from fields a
// test sets (a hook can change them between two queries), and keeps time on a
// fake clock that only delay() and the test move.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loop/landmarks.h"
#include "platform/platform.h"

/// The drawing state the platform keeps between calls; starts as a new window's.
struct drawstate {
    blend mode = blend::mask;
    int r = 255, g = 255, b = 255;
    float alpha = 1, sx = 1, sy = 1;
    bool operator==(const drawstate&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const drawstate& s) {
    return o << (s.mode == blend::add ? "add" : "mask") << " rgb(" << s.r << ',' << s.g << ','
             << s.b << ") alpha " << s.alpha << " scale " << s.sx << 'x' << s.sy;
}

/// One platform call (or landmark) as the fake saw it.
struct call {
    std::string name;          ///< the method's name, e.g. "drawimage"
    std::vector<double> args;  ///< its numeric arguments, in order
    std::string text;          ///< drawtext's text
    drawstate state;           ///< the drawing state just after the call
};

class fake : public screen, public devices, public landmarks {
public:
    // The script: what the next query answers.
    std::set<int> keys;             ///< virtual-key codes held down
    std::array<bool, 4> buttons{};  ///< [1] left, [2] right, [3] middle
    int mx = 0, my = 0;             ///< pointer, px
    std::uint32_t now = 0;          ///< the clock, ms; delay() moves it on
    int refuse = 0;                 ///< this many loadimage calls fail first

    /// Runs after every call is recorded, before the call answers.
    std::function<void(const call&)> hook;

    std::vector<call> log;      ///< every call, in order
    std::vector<image> images;  ///< every image given to loadimage
    drawstate state;            ///< the drawing state now

    static constexpr int firsthandle = 7;  ///< handle of the first image loaded

    /// The calls named `name`, in order.
    std::vector<call> calls(std::string_view name) const {
        std::vector<call> out;
        for (const call& c : log)
            if (c.name == name) out.push_back(c);
        return out;
    }

    /// The names of all calls, in order.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const call& c : log) out.push_back(c.name);
        return out;
    }

    int loadimage(const image& img) override {
        images.push_back(img);
        note("loadimage");
        if (refuse > 0) {
            --refuse;
            return -1;
        }
        return firsthandle + static_cast<int>(images.size()) - 1;
    }

    void cls() override { note("cls"); }
    void setblend(blend b) override {
        state.mode = b;
        note("setblend", {double(static_cast<int>(b))});
    }
    void setcolor(int r, int g, int b) override {
        state.r = r;
        state.g = g;
        state.b = b;
        note("setcolor", {double(r), double(g), double(b)});
    }
    void setalpha(float a) override {
        state.alpha = a;
        note("setalpha", {a});
    }
    void setscale(float sx, float sy) override {
        state.sx = sx;
        state.sy = sy;
        note("setscale", {sx, sy});
    }
    void drawimage(int img, float x, float y) override { note("drawimage", {double(img), x, y}); }
    void drawline(float x1, float y1, float x2, float y2) override {
        note("drawline", {x1, y1, x2, y2});
    }
    void plot(float x, float y) override { note("plot", {x, y}); }
    void drawtext(std::string_view text, float x, float y) override {
        note("drawtext", {x, y}, text);
    }
    void present() override { note("present"); }

    bool keydown(int vk) override {
        note("keydown", {double(vk)});
        return keys.contains(vk);
    }
    bool mousedown(int button) override {
        note("mousedown", {double(button)});
        return button >= 1 && button <= 3 && buttons[static_cast<std::size_t>(button)];
    }
    int mousex() override {
        note("mousex");
        return mx;
    }
    int mousey() override {
        note("mousey");
        return my;
    }

    std::uint32_t millisecs() override {
        note("millisecs");
        return now;
    }
    void delay(int ms) override {
        note("delay", {double(ms)});
        now += static_cast<std::uint32_t>(ms);
    }

    void framebegins() override { note("framebegins"); }
    void simulated() override { note("simulated"); }
    void drawn() override { note("drawn"); }
    void presenting() override { note("presenting"); }
    void presented() override { note("presented"); }

private:
    void note(std::string name, std::initializer_list<double> args = {},
              std::string_view text = {}) {
        log.push_back({std::move(name), args, std::string(text), state});
        if (hook) hook(call(log.back()));
    }
};
