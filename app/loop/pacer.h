// Paces frames at exactly 60 per 1000 ms: 16, 17, 17 ms in turn.
#pragma once

#include <cstdint>
#include <functional>

class pacer {
public:
    using clockfn = std::function<std::uint32_t()>;  ///< ms, wraps at 2^32
    using sleepfn = std::function<void(int)>;        ///< whole ms

    pacer(clockfn clock, sleepfn sleep);

    /// Waits for the next frame slot. A frame that finds its slot already past
    /// restarts the deadline from now: lateness is not made up.
    void wait();

private:
    clockfn clock_;
    sleepfn sleep_;
    std::uint32_t deadline_;
    int acc_ = 0;
};
