// What of the canvas's drawing area has been drawn on, has changed, and is
// left to clear, kept per row in runs of columns: one bit of a 64-bit mask per
// run, so that marking the rows a sprite covers costs a few operations a row.
// No pixels here: the canvas draws them, and clearing.h makes them black.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

/// The bits of `n` runs starting at run `first`, n in 1..64.
constexpr std::uint64_t runbits(int first, int n) {
    return (n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1) << first;
}

/// Calls f(first, n) for each stretch of set bits in m, lowest first: n bits
/// from bit `first`.
template <class F>
void eachrun(std::uint64_t m, F f) {
    while (m) {
        const int first = std::countr_zero(m);
        const int n = std::countr_one(m >> first);
        f(first, n);
        m &= ~runbits(first, n);
    }
}

/// What changed in the drawing area since it was last taken, row by row: what
/// a window needs to show again. Each presenter shapes it into what its own
/// way of showing pixels takes best.
struct changedrows {
    /// A row that changed: bit i of `runs` stands for its columns
    /// [i * chunk, (i + 1) * chunk), the last run clipped at the width.
    struct row {
        int y = 0;
        std::uint64_t runs = 0;
        bool operator==(const row&) const = default;
    };
    int width = 0;              ///< of the drawing area, px
    int chunk = 16;             ///< columns a run, px
    std::span<const row> rows;  ///< top to bottom; each has some run set

    /// Calls f(x0, x1) for each stretch of set bits in `runs`, left to right,
    /// with the columns [x0, x1) it stands for, px.
    template <class F>
    void columns(std::uint64_t runs, F f) const {
        eachrun(runs,
                [&](int first, int n) { f(first * chunk, std::min((first + n) * chunk, width)); });
    }
};

class changes {
public:
    /// A w x h px area: nothing drawn on, changed or left to clear.
    changes(int w, int h);

    /// Columns are tracked in runs of this many px: at least 16, and so that a
    /// row has at most 64 runs.
    int chunk() const { return chunk_; }
    /// The runs that columns [x0, x1) lie in; 0 <= x0 < x1 <= the width.
    std::uint64_t runsof(int x0, int x1) const {
        const int first = x0 / chunk_;
        return runbits(first, (x1 - 1) / chunk_ + 1 - first);
    }

    /// Every pixel is new to whoever shows them, so all changed; nothing is
    /// left to clear. `unknown`: they may hold anything, so all count as drawn
    /// on too, for the next clear() to leave them all to clear.
    void renew(bool unknown);
    /// The area is cleared: all that was drawn on since the last clear() is
    /// left to clear, and has changed.
    void clear();
    /// Rows [y0, y1) are about to be drawn on in `runs`. First calls
    /// blacken(y, r) for each row y with runs r of them left to clear, which
    /// then are not any more; then all count as drawn on and changed.
    template <class F>
    void draw(int y0, int y1, std::uint64_t runs, F blacken) {
        for (int y = y0; y < y1; ++y) {
            marks& m = marks_[static_cast<std::size_t>(y)];
            if (m.stale & runs) {
                blacken(y, m.stale & runs);
                m.stale &= ~runs;
            }
            m.drawn |= runs;
            m.changed |= runs;
        }
    }
    /// Whether any run is left to clear.
    bool pending() const { return stale_; }
    /// Whether pixel (x, y) is left to clear; inside the area.
    bool pending(int x, int y) const {
        return stale_ && (marks_[static_cast<std::size_t>(y)].stale >> (x / chunk_) & 1);
    }
    /// Calls blacken(y, r) for each row y with runs r left to clear, top to
    /// bottom; none are left after.
    template <class F>
    void settle(F blacken) {
        if (!stale_) return;
        for (std::size_t y = 0; y < marks_.size(); ++y) {
            marks& m = marks_[y];
            if (!m.stale) continue;
            blacken(static_cast<int>(y), m.stale);
            m.stale = 0;
        }
        stale_ = false;
    }

    /// What changed since the last call, which it forgets. The rows stay valid
    /// until the next call.
    const changedrows& take();

private:
    /// One row's runs: drawn on since the last clear(), changed since the
    /// last take(), and left to clear by a clear() (not yet made black).
    struct marks {
        std::uint64_t drawn = 0, changed = 0, stale = 0;
    };
    int chunk_;
    std::uint64_t all_;  ///< every run of a row
    std::vector<marks> marks_;
    bool stale_ = false;                   ///< some row has runs left to clear
    std::vector<changedrows::row> taken_;  ///< room for every row, so take() need not grow it
    changedrows report_;                   ///< what take() last gave, in taken_
};
