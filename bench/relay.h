// frame_bench's script over a real platform: every call passes on to it, but
// the devices answer what the script (script.h) holds; the real input queries
// are still made, so that their cost stays inside the figures, and timed where
// they do more than read memory (SDL's take in the window's events). The
// desktop's frame_bench and the browser's derive their stopwatches from it and
// say when a frame begins and what their clock is.
#pragma once

#include "bench/script.h"
#include "platform/platform.h"

class relay : public platform {
public:
    /// `frames` in all, the script repeated every `cycle` frames; the input
    /// queries timed or not. (A page's only read memory, and two readings of its
    /// clock, a call out to JavaScript each, would cost more than the query.)
    relay(platform& real, long frames, long cycle, bool timed)
        : real_(real), frames_(frames), cycle_(cycle), timed_(timed) {}

    int loadimage(const image& img) override { return real_.loadimage(img); }
    void cls() override { real_.cls(); }
    void setblend(blend b) override {
        drawing();
        real_.setblend(b);
    }
    void setcolor(int r, int g, int b) override {
        drawing();
        real_.setcolor(r, g, b);
    }
    void setalpha(float a) override {
        drawing();
        real_.setalpha(a);
    }
    void setscale(float sx, float sy) override {
        drawing();
        real_.setscale(sx, sy);
    }
    void drawimage(int img, float x, float y) override {
        drawing();
        real_.drawimage(img, x, y);
    }
    void drawline(float x1, float y1, float x2, float y2) override {
        drawing();
        real_.drawline(x1, y1, x2, y2);
    }
    void plot(float x, float y) override {
        drawing();
        real_.plot(x, y);
    }
    void drawtext(std::string_view text, float x, float y) override {
        drawing();
        real_.drawtext(text, x, y);
        texted();
    }
    void present() override { real_.present(); }

    /// Escape is down once the run's frames are done, or when it really is.
    bool keydown(int vk) override {
        const bool real = ask([&] { return real_.keydown(vk); });
        if (vk == vk::escape) return real || done_ >= frames_;
        return keyheld(vk, phase_);
    }
    bool mousedown(int button) override {
        ask([&] { return real_.mousedown(button); });
        return held(button, phase_);
    }
    int mousex() override {
        ask([&] { return real_.mousex() != 0; });
        return x_;
    }
    int mousey() override {
        ask([&] { return real_.mousey() != 0; });
        return y_;
    }
    std::uint32_t millisecs() override { return real_.millisecs(); }
    void delay(int ms) override { real_.delay(ms); }

protected:
    /// The stopwatch, ms.
    virtual double now() = 0;
    /// Before every drawing call: state, images, lines, points and text.
    virtual void drawing() {}
    /// After every drawtext().
    virtual void texted() {}

    /// Frame done_ begins: its phase and pointer, no input timed yet.
    void begin() {
        phase_ = phaseof(done_ % cycle_, cycle_);
        movepointer(done_ % cycle_, cycle_, x_, y_);
        input_ = 0;
    }

    platform& real_;
    const long frames_;
    const long cycle_;  ///< frames in one run of the script
    long done_ = 0;     ///< frames presented
    phase phase_ = pour;
    int x_ = 0, y_ = 0;  ///< the scripted pointer, px
    const bool timed_;
    double input_ = 0;  ///< ms inside the real input queries this frame, if timed

private:
    /// Puts an input query to the real platform (which may take in its events);
    /// its answer.
    template <class query>
    bool ask(query q) {
        if (!timed_) return q();
        const double t = now();
        const bool answer = q();
        input_ += now() - t;
        return answer;
    }
};
