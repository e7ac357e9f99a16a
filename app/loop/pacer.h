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

    /// For a platform that cannot block, asked from each of the display's
    /// callbacks (at 60, 75, 120 or 144 Hz alike): whether the next frame is due
    /// now. True at most once per deadline, so never twice in one callback and
    /// never more than 60 times a second; when true the frame counts as started
    /// and the deadline moves on. A frame may start up to `early` ms before its
    /// deadline (callbacks come on the display's beat, not on the deadlines), and
    /// may start late by less than a frame without losing its place, so that a
    /// display whose beat does not divide the frames still gets 60 a second. A
    /// frame that finds a whole frame's time past its deadline (a long frame, a
    /// hidden page whose callbacks stopped, a display slower than 60 Hz) restarts
    /// the deadline from now, as wait() does: no burst of frames to catch up.
    bool due();

    /// ms before its deadline that a frame may start in due(): far more than the
    /// jitter of a display callback, far less than the 8.3 ms between two callbacks
    /// at 120 Hz (which would otherwise start frames one callback apart, then three).
    static constexpr int early = 4;

private:
    /// The deadline after the current one, and the accumulator with it.
    std::uint32_t next(int& acc) const;

    clockfn clock_;
    sleepfn sleep_;
    std::uint32_t deadline_;
    int acc_ = 0;
};
