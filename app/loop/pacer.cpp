#include "pacer.h"

#include <utility>

namespace {
constexpr int rate = 60;                         ///< frames per second
constexpr int period = 1000 / rate;              ///< whole ms per frame: 16
constexpr int remainder = 1000 - period * rate;  ///< ms left over per second: 40

/// a - b in ms, correct across the 32-bit wrap as long as |a - b| < 2^31.
std::int32_t since(std::uint32_t a, std::uint32_t b) {
    return static_cast<std::int32_t>(a - b);
}
}  // namespace

pacer::pacer(clockfn clock, sleepfn sleep)
    : clock_(std::move(clock)), sleep_(std::move(sleep)), deadline_(clock_()) {}

void pacer::wait() {
    // The leftover 40 ms per second are spread as one extra ms on two frames
    // out of three, so 60 frames last exactly 1000 ms.
    deadline_ += period;
    acc_ += remainder;
    if (acc_ >= rate) {
        acc_ -= rate;
        deadline_ += 1;
    }
    const std::int32_t left = since(deadline_, clock_());
    if (left > 0) {
        sleep_(static_cast<int>(left));
    } else {
        deadline_ = clock_();  // late: pace the next frames from now, no catch-up
    }
}
