// frame_bench's devices and stopwatch over a real platform. The devices answer
// what the script (script.h) holds, but every query still goes to the real
// devices first, so that their cost stays inside the figures (SDL's take in the
// window's events), timed where they do more than read memory. Given to the game
// as its watcher (loop/landmarks.h), it stamps each frame's landmarks and keeps
// one sample of them (figures.h) when the frame has been shown. The desktop's
// frame_bench and the browser's derive from it: they give the stopwatch and
// whatever else only they can measure.
#pragma once

#include <cstdint>
#include <vector>

#include "bench/figures.h"
#include "bench/script.h"
#include "loop/landmarks.h"
#include "platform/devices.h"
#include "sim/store.h"

class relay : public devices, public landmarks {
public:
    /// `frames` in all, the script repeated every `cycle` frames; the input
    /// queries timed or not. (A page's only read memory, and two readings of its
    /// clock, a call out to JavaScript each, would cost more than the query.)
    relay(devices& real, long frames, long cycle, bool timed)
        : real_(real), frames_(frames), cycle_(cycle), timed_(timed) {}

    /// Escape is down once the run's frames are done, or when it really is.
    bool keydown(int vk) override;
    bool mousedown(int button) override;
    int mousex() override;
    int mousey() override;
    /// The first reading (the pacer's, as the game starts) starts the run's wall clock.
    std::uint32_t millisecs() override;
    /// Timed: the sleep is no part of the frame's work.
    void delay(int ms) override;

    void framebegins() override;
    void simulated() override;
    void drawn() override;
    void presenting() override;
    /// Keeps the frame's sample; the frame is counted done.
    void presented() override;

    /// The store whose particles each sample counts.
    void watch(const store& s) { store_ = &s; }
    /// One a frame shown (unless a subclass drops them).
    const std::vector<sample>& samples() const { return samples_; }
    /// s, from the pacer's first clock reading to the end of the last present().
    double wall() const { return done_ == 0 ? 0 : (end_ - start_) / 1e3; }

protected:
    /// The stopwatch, ms.
    virtual double now() = 0;
    /// Frame done_ has begun (stamped, its phase and pointer set), before the
    /// screen is cleared.
    virtual void begun() {}
    /// Adds what only this platform measures to frame done_'s sample, before it is kept.
    virtual void measure(sample&) {}
    /// After a frame's sample is kept and the frame counted in done_.
    virtual void ended() {}

    /// The frame under way's landmarks, ms on the stopwatch.
    struct frametimes {
        double begins = 0, simulated = 0, drawn = 0, presenting = 0, presented = 0;
        double slept = 0;  ///< inside delay()
    };

    devices& real_;
    const long frames_;
    const long cycle_;  ///< frames in one run of the script
    long done_ = 0;     ///< frames shown
    phase phase_ = pour;
    frametimes f_;
    std::vector<sample> samples_;
    const store* store_ = nullptr;

private:
    /// Puts an input query to the real devices (which may take in their
    /// events); its answer.
    template <class query>
    bool ask(query q) {
        if (!timed_) return q();
        const double t = now();
        const bool answer = q();
        input_ += now() - t;
        return answer;
    }

    int x_ = 0, y_ = 0;  ///< the scripted pointer, px
    const bool timed_;
    double input_ = 0;            ///< ms inside the real input queries this frame, if timed
    double start_ = 0, end_ = 0;  ///< the first clock reading; the last present's end
    bool started_ = false;
};
