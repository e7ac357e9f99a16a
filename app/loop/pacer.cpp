#include "loop/pacer.h"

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

std::uint32_t pacer::next(int& acc) const {
    // The leftover 40 ms per second are spread as one extra ms on two frames
    // out of three, so 60 frames last exactly 1000 ms.
    std::uint32_t d = deadline_ + period;
    acc = acc_ + remainder;
    if (acc >= rate) {
        acc -= rate;
        d += 1;
    }
    return d;
}

void pacer::wait() {
    deadline_ = next(acc_);
    const std::int32_t left = since(deadline_, clock_());
    if (left > 0) {
        sleep_(static_cast<int>(left));
    } else {
        deadline_ = clock_();  // late: pace the next frames from now, no catch-up
    }
}

bool pacer::due(std::uint32_t beat) {
    if (beaten_ && beat == beat_) return false;  // one frame a beat, however often asked
    int acc = 0;
    const std::uint32_t d = next(acc);
    const std::int32_t late = since(beat, d);  // negative: early
    if (late < -early) return false;
    acc_ = acc;
    deadline_ = late >= period ? beat : d;
    beat_ = beat;
    beaten_ = true;
    return true;
}
