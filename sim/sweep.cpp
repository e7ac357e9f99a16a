#include "sim/sweep.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "sim/bitcast.h"
#include "sim/motion.h"
#include "sim/pairrule.h"
#include "sim/store.h"
#include "sim/sweeper.h"
#include "sim/world.h"

// The sweep must give exactly what visiting every pair in store order gives, but
// most pairs are far apart and change nothing. So it works on contiguous copies
// of the positions, keeps bitsets of the particles in strips of 16 px cells (four
// columns wide, or four rows high), and finds the later particles that could be
// near a by AND-ing the strips around it. Bits come out in ascending index order,
// so the pairs that remain are visited in store order and go through
// pairrule::inside unchanged. The strips are kept in the store's sweeper from
// one sweep to the next, and take() mends only what changed in between.
//
// Why skipping is exact. A pair changes something only if the two coincide, or
// their distance d is under rad1 or inside (rad2, rad3), and it passes the 60 px
// box. Since dx is a float, dx*dx is exact in double and d >= |dx|, |dy|; so a
// pair with |dx| or |dy| above reach = min(max(rad1, rad3), 60) is a no-op, and
// so is one with d*d >= max(rad1, rad3)^2. (Positions are never -0, so adding a
// zero push to them changes no bit.) When reach is under 59 px it is
// max(rad1, rad3), and d*d < reach^2 alone puts a pair inside the box, so
// neither the axis test nor the box test is needed.
//
// Why the cells miss nothing. During a's turn a later particle moves only when
// paired with a, and its strips follow it. The candidates are taken once, for the
// square of half-side reach + margin around where a stood after its step; as long
// as a's pushes keep it within `margin` of that point, every particle within
// reach of it is among them. Should a be pushed farther, the candidates after
// the last pair made are taken again around where it has got to.

namespace {

constexpr int cellpx = 16;  ///< width of a column and height of a row, px
/// Cells 1 .. columns - 2 cover x in [0, world::width) (1 .. 64); cell 0 and the
/// last take everything beyond. Rows likewise cover y in [0, world::height).
constexpr int columns = world::width / cellpx + 2;
constexpr int rows = world::height / cellpx + 2;
static_assert(world::width % cellpx == 0 && world::height % cellpx == 0);
static_assert(columns <= 256 && rows <= 256, "cells are kept in bytes");
constexpr int strip = 4;           ///< cells per strip
constexpr float margin = 1;        ///< px a may move during its pairs before a new gather
constexpr float rounding = 0.01f;  ///< px, far above float rounding at these sizes
constexpr float maxreach = 85;     ///< corner of the 60 px box, px
constexpr float boxed = 59;        ///< reach below which every pair looked at is inside the box, px
constexpr int words = (store::slots + 63) / 64;

using bits = std::array<std::uint64_t, words>;

}  // namespace

struct sweeper::memory {
    // Kept from one sweep to the next.
    std::array<std::uint8_t, store::slots> col, row;  ///< cell of each particle
    std::array<bits, columns> incol;                  ///< who is in columns c .. c+3
    std::array<bits, rows> inrow;                     ///< who is in rows r .. r+3
    std::array<std::uint8_t, store::slots> placed;    ///< 1 if in the strips
    int count = 0;                                    ///< slots looked at by the last take

    // Working memory of one sweep.
    std::array<float, store::slots> x, y;  ///< positions during the sweep, px
    std::array<std::uint8_t, store::slots> fixed;
};

sweeper::sweeper() = default;
sweeper::~sweeper() = default;
sweeper::sweeper(sweeper&& other) noexcept = default;
sweeper& sweeper::operator=(sweeper&& other) noexcept = default;

namespace {

using scratch = sweeper::memory;

/// Cell of position v among n: cell c covers [16(c-1), 16c); the first takes
/// everything below 0 (and NaN), the last everything beyond. Monotone in v.
int cell(float v, int n) {
    if (!(v >= 0)) return 0;
    if (!(v < float(cellpx * (n - 2)))) return n - 1;
    return static_cast<int>(v * (1.0f / cellpx)) + 1;  // exact: cellpx is a power of 2
}
/// The edges of the cells among n, px: a particle in cell c is at
/// edges[c] <= v < edges[c + 1]. Looked up rather than worked out, as every
/// pair that acts asks for four of them.
template <int n>
constexpr std::array<float, n + 1> edges = [] {
    std::array<float, n + 1> e{};
    e[0] = -INFINITY;
    for (int c = 1; c < n; ++c) e[c] = float(cellpx * (c - 1));
    e[n] = INFINITY;
    return e;
}();

void setbit(bits& b, int i) {
    b[i / 64] |= std::uint64_t{1} << (i % 64);
}
void clearbit(bits& b, int i) {
    b[i / 64] &= ~(std::uint64_t{1} << (i % 64));
}

/// How far from a its pair rule acts, px: max(rad1, rad3) (NaN only if both are).
float widest(const verlet& a) {
    return std::fmax(a.rad1, a.rad3);
}

/// Whether r holds a's radii, bit for bit.
bool same(const pairrule::radii& r, const verlet& a) {
    return bitcast<std::uint32_t>(r.rad1) == bitcast<std::uint32_t>(a.rad1) &&
           bitcast<std::uint32_t>(r.rad2) == bitcast<std::uint32_t>(a.rad2) &&
           bitcast<std::uint32_t>(r.rad3) == bitcast<std::uint32_t>(a.rad3);
}

/// How far a's pair rule can reach in x or y, px; never negative, at most the box.
float reach(float widest) {
    float r = widest;
    if (!(r < pairrule::box)) r = static_cast<float>(pairrule::box);
    if (!(r > 0)) r = 0;
    return r;
}

/// Puts k in the strips that hold column c and row r.
void place(scratch& s, int k, int c, int r) {
    for (int j = std::max(c - strip + 1, 0); j <= c; ++j) setbit(s.incol[j], k);
    for (int j = std::max(r - strip + 1, 0); j <= r; ++j) setbit(s.inrow[j], k);
    s.col[k] = static_cast<std::uint8_t>(c);
    s.row[k] = static_cast<std::uint8_t>(r);
}

/// Takes k out of the strips of the cell it was placed in.
void unplace(scratch& s, int k) {
    const int c = s.col[k], r = s.row[k];
    for (int j = std::max(c - strip + 1, 0); j <= c; ++j) clearbit(s.incol[j], k);
    for (int j = std::max(r - strip + 1, 0); j <= r; ++j) clearbit(s.inrow[j], k);
}

/// Takes the store's particles. The strips are kept from the last sweep and only
/// mended where a particle's cell, or whether it is marked, has changed since.
void take(scratch& s, const store& st, int n) {
    for (int i = 0; i < n; ++i) {
        const verlet& v = *st.verlets[i];
        s.x[i] = v.x;
        s.y[i] = v.y;
        s.fixed[i] = v.fixed != 0;
        // A particle marked already is nobody's partner, so it is in no strip.
        const bool in = v.done == 0;
        const int c = cell(v.x, columns), r = cell(v.y, rows);
        const bool was = i < s.count && s.placed[i];
        if (was == in && (!in || (c == s.col[i] && r == s.row[i]))) continue;
        if (was) unplace(s, i);
        if (in) place(s, i, c, r);
        s.placed[i] = in;
    }
    for (int i = n; i < s.count; ++i) {
        if (s.placed[i]) unplace(s, i);
        s.placed[i] = 0;
    }
    s.count = n;
}

/// Keeps particle k's strips in step with its position after a push.
void recell(scratch& s, int k) {
    unplace(s, k);
    place(s, k, cell(s.x[k], columns), cell(s.y[k], rows));
}
inline void moved(scratch& s, int k) {
    const float x = s.x[k], y = s.y[k];
    const int c = s.col[k], r = s.row[k];
    const auto& ex = edges<columns>;
    const auto& ey = edges<rows>;
    if (!(x >= ex[c] && x < ex[c + 1] && y >= ey[r] && y < ey[r + 1])) {
        recell(s, k);
    }
}

/// Particles from `from` on whose cells meet the square of half-side `range`
/// around (x, y), as bits.
void gather(const scratch& s, int from, int n, float x, float y, float range, bits& out) {
    const int c0 = cell(x - range, columns), c1 = cell(x + range, columns);
    const int r0 = cell(y - range, rows), r1 = cell(y + range, rows);
    const int w0 = from / 64, w1 = (n + 63) / 64;
    if (c1 - c0 < 2 * strip && r1 - r0 < 2 * strip) {
        // Two strips each way cover the square; they may overlap or coincide.
        const auto& ca = s.incol[std::min(c0, columns - strip)];
        const auto& cb = s.incol[std::min(std::max(c1 - strip + 1, c0), columns - strip)];
        const auto& ra = s.inrow[std::min(r0, rows - strip)];
        const auto& rb = s.inrow[std::min(std::max(r1 - strip + 1, r0), rows - strip)];
        for (int w = w0; w < w1; ++w) out[w] = (ca[w] | cb[w]) & (ra[w] | rb[w]);
    } else {
        for (int w = w0; w < w1; ++w) {
            std::uint64_t c = 0, r = 0;
            for (int k = c0; k <= c1; k += strip) c |= s.incol[std::min(k, columns - strip)][w];
            for (int k = r0; k <= r1; k += strip) r |= s.inrow[std::min(k, rows - strip)][w];
            out[w] = c & r;
        }
    }
    if (from % 64 != 0) out[w0] &= ~std::uint64_t{0} << (from % 64);
}

/// Particle a during its turn: what its pairs need of it.
struct turn {
    float r;                ///< how far its rule reaches in x or y, px
    double reach2;          ///< max(rad1, rad3) squared, px^2
    bool fixed;             ///< pinned
    pairrule::radii radii;  ///< its radii
    float loose;            ///< half-side of the square whose cells are gathered, px
    float round2;           ///< squared distance within which a candidate is kept, px^2
    std::array<int, store::slots> list;  ///< candidates, in store order
};

/// Later particles that could be within reach of a while it stays within
/// `margin` of (x, y), in store order, from `from` on: in the cells that meet
/// the square of half-side reach, and within max(rad1, rad3) (at most the
/// box's corner), each widened by a's room to move. visit() makes the exact
/// tests. Returns how many there are.
int candidates(const scratch& s, turn& t, int from, int n, float x, float y, bits& near) {
    gather(s, from, n, x, y, t.loose, near);
    int m = 0;
    for (int w = from / 64; w < (n + 63) / 64; ++w) {
        for (std::uint64_t b = near[w]; b != 0; b &= b - 1) {
            const int k = w * 64 + __builtin_ctzll(b);
            const float dx = s.x[k] - x, dy = s.y[k] - y;
            t.list[m] = k;
            m += dx * dx + dy * dy <= t.round2;
        }
    }
    return m;
}

/// The pair (a, k) unless it provably changes nothing; true if it was applied.
/// Inlined so that a's position stays in registers along the chain of pairs.
template <bool inbox>
[[gnu::always_inline]] inline bool visit(scratch& s, int k, float& ax, float& ay, const turn& t) {
    const float dx = ax - s.x[k], dy = ay - s.y[k];
    // Within the box, reach is max(rad1, rad3), and d2 < reach2 implies both.
    if (!inbox && !(std::fabs(dx) <= t.r && std::fabs(dy) <= t.r)) return false;
    const double d2 = double{dx} * dx + double{dy} * dy;
    if (d2 >= t.reach2 && d2 != 0) return false;
    if (inbox) {
        pairrule::inside(ax, ay, t.fixed, t.radii, s.x[k], s.y[k], s.fixed[k]);
    } else {
        pairrule::apply(ax, ay, t.fixed, t.radii, s.x[k], s.y[k], s.fixed[k]);
    }
    return true;
}

/// a's pairs with every later particle not yet marked, in store order, a being
/// particle i at (ax, ay). Should a be pushed beyond the margin, the rest of
/// its candidates are taken again around where it has got to. a's position is
/// taken and handed back by value so that it stays in registers.
template <bool inbox>
[[gnu::always_inline]] inline void pairs(scratch& s, turn& t, int i, int n, float& ax, float& ay,
                                         bits& near) {
    float x = ax, y = ay;
    float x0 = x, y0 = y;
    int m = candidates(s, t, i + 1, n, x0, y0, near);
    for (int c = 0; c < m; ++c) {
        const int k = t.list[c];
        if (!visit<inbox>(s, k, x, y, t)) continue;
        moved(s, k);
        if (std::fabs(x - x0) > margin || std::fabs(y - y0) > margin) {
            x0 = x;
            y0 = y;
            m = candidates(s, t, k + 1, n, x0, y0, near);
            c = -1;
        }
    }
    ax = x;
    ay = y;
}

}  // namespace

void sweep(store& st) {
    const int n = std::clamp(st.vcount, 0, store::slots);
    // Value-initialised: the strips start empty, as does count.
    if (!st.sweeping.kept) st.sweeping.kept = std::make_unique<sweeper::memory>();
    scratch& s = *st.sweeping.kept;
    take(s, st, n);

    bits near{};
    turn t{0, 0, false, pairrule::radii(0, 0, 0), 0, 0, {}};
    for (int i = 0; i < n; ++i) {
        verlet& a = *st.verlets[i];

        // Motion step, on the position the earlier pairs have left.
        if (!a.fixed) motion::step(s.x[i], s.y[i], a.ox, a.oy);
        a.done = 1;

        const float big = widest(a);
        t.r = reach(big);
        t.reach2 = double{big} * big;
        t.fixed = a.fixed != 0;
        // Nearly every particle has the radii of the one before, and working
        // out their squares' bounds takes a few roots.
        if (!same(t.radii, a)) t.radii = pairrule::radii(a.rad1, a.rad2, a.rad3);
        t.loose = t.r + margin + rounding;
        const float round = std::fmin(big, maxreach) + 1.5f * margin + rounding;
        t.round2 = round * round;

        // Pairs with every later particle not yet marked, in store order.
        if (t.r < boxed) {
            pairs<true>(s, t, i, n, s.x[i], s.y[i], near);
        } else {
            pairs<false>(s, t, i, n, s.x[i], s.y[i], near);
        }
    }

    // Hand the positions back and leave the marks clear for the next frame.
    for (int i = 0; i < n; ++i) {
        verlet& v = *st.verlets[i];
        v.x = s.x[i];
        v.y = s.y[i];
        v.done = 0;
    }
}
