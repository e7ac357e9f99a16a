// Paces frames at exactly 60 per 1000 ms: 16, 17, 17 ms in turn.
#pragma once

#include <cstdint>
#include <functional>

class pacer {
public:
    using clockfn = std::function<std::uint32_t()>;  ///< ms, wraps at 2^32
    using sleepfn = std::function<void(int)>;        ///< whole ms

    /// The first deadline is the clock now.
    pacer(clockfn clock, sleepfn sleep);

    /// For a platform that can block: waits for the next frame slot. A frame that
    /// finds its slot already past restarts the deadline from now: lateness is not
    /// made up.
    void wait();

    /// For a platform that cannot block, asked once from each of the display's
    /// callbacks (at 60, 75, 120 or 144 Hz alike) with the time of the display's
    /// beat it answers, on the pacer's clock (ms): whether the next frame is due.
    /// The beat's time, not the clock when the callback runs: callbacks run a few
    /// ms early or late, their beats do not. True at most once per deadline, so
    /// never more than 60 times a second, and once per beat; when true the frame
    /// counts as started and the deadline moves on. A frame may start up to `early` ms before its
    /// deadline (beats do not fall on the deadlines), and may start late by less
    /// than a frame without losing its place, so that a display whose beat does
    /// not divide the frames still gets 60 a second. A frame that finds a whole
    /// frame's time past its deadline (a long frame, a hidden page whose callbacks
    /// stopped, a display slower than 60 Hz) restarts the deadline from the beat,
    /// as wait() does from the clock: no burst of frames to catch up.
    bool due(std::uint32_t beat);

    /// ms before its deadline that a frame may start in due(): more than a beat's
    /// time rounded to the ms is off, far less than the 8.3 ms between two beats at
    /// 120 Hz (which would otherwise start frames one beat apart, then three).
    static constexpr int early = 4;

private:
    /// The deadline after the current one, and the accumulator with it.
    std::uint32_t next(int& acc) const;

    clockfn clock_;
    sleepfn sleep_;
    std::uint32_t deadline_;
    int acc_ = 0;
    std::uint32_t beat_ = 0;  ///< the beat that started the last frame in due()
    bool beaten_ = false;     ///< whether due() has started one
};
