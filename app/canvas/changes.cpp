/*
 * A clear turns each row's drawn bits into stale and changed ones; a take moves the changed bits
 * into the report.
 */
#include "canvas/changes.h"

// Width 1920 gives 64 runs of 30 px; width 640 is held at 16 px, so 40 runs.
changes::changes(int w, int h)
    : chunk_(std::max(16, (std::max(w, 0) + 63) / 64)),
      all_(w > 0 ? runbits(0, (w + chunk_ - 1) / chunk_) : 0),
      marks_(static_cast<std::size_t>(std::max(h, 0))),
      taken_(marks_.size()) {
    report_.width = std::max(w, 0);
    report_.chunk = chunk_;
}

void changes::renew(bool unknown) {
    for (marks& m : marks_) m = {unknown ? all_ : 0, all_, 0};
    stale_ = false;
}

void changes::clear() {
    // Only what was drawn on since the last clear can hold anything but black.
    for (marks& m : marks_) {
        // Or-ed in, since runs from an earlier clear may still be waiting.
        m.stale |= m.drawn;
        m.changed |= m.drawn;
        m.drawn = 0;
        stale_ = stale_ || m.stale;
    }
}

const changedrows& changes::take() {
    changedrows::row* out = taken_.data();
    for (std::size_t y = 0; y < marks_.size(); ++y) {
        marks& m = marks_[y];
        if (!m.changed) continue;
        *out++ = {static_cast<int>(y), m.changed};
        m.changed = 0;
    }
    report_.rows = {taken_.data(), out};
    return report_;
}
