#include "sweep.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "pairrule.h"
#include "store.h"

// The sweep must give exactly what visiting every pair in store order gives, but
// most pairs are far apart and change nothing. So it works on contiguous copies
// of the positions, keeps for each column and each row of 16 px cells a bitset of
// the particles in it, and finds the later particles that could be near a by
// OR-ing a few of them. Bits come out in ascending index order, so the pairs that
// remain are visited in store order and go through pairrule::apply unchanged.
//
// Why skipping is exact. A pair changes something only if the two coincide, or
// their distance d is under rad1 or inside (rad2, rad3), and it passes the 60 px
// box. Since dx is a float, dx*dx is exact in double and d >= |dx|, |dy|; so a
// pair with |dx| or |dy| above reach = min(max(rad1, rad3), 60) is a no-op, and
// so is one with d*d >= max(rad1, rad3)^2. (Positions are never -0, so adding a
// zero push to them changes no bit.)
//
// Why the cells miss nothing. During a's turn a later particle moves only when
// paired with a, and its cell bits follow it. The candidates are taken once, for
// the square of half-side reach + margin around where a stood after its step; as
// long as a's pushes keep it within `margin` of that point, every particle within
// reach of it is among them. Should a be pushed farther, the rest of its pairs
// are found by looking at every later particle.

namespace {

constexpr int cellpx = 16;   ///< width of a column and height of a row, px
constexpr int columns = 66;  ///< covers x in [-16, 1040); beyond goes to the edge cells
constexpr int rows = 50;     ///< covers y in [-16, 784)
constexpr float margin = 1;  ///< px a may move during its pairs before a full scan
constexpr float rounding = 0.01f;  ///< px, far above float rounding at these sizes
constexpr float maxreach = 85;  ///< corner of the 60 px box, px
constexpr int words = (store::slots + 63) / 64;

using bits = std::array<std::uint64_t, words>;

struct scratch {
    std::array<float, store::slots> x, y;  ///< positions during the sweep, px
    std::array<std::uint8_t, store::slots> done, fixed;
    std::array<std::uint8_t, store::slots> col, row;  ///< cell of each particle
    std::array<bits, columns> incol;  ///< who is in each column
    std::array<bits, rows> inrow;     ///< who is in each row
};

/// Monotone in v, so a range of positions maps to a range of cells. NaN goes
/// anywhere: every test against it fails.
int cell(float v, int n) {
    const float c = v * (1.0f / cellpx) + 1;
    if (!(c > 0)) return 0;
    if (!(c < float(n - 1))) return n - 1;
    return static_cast<int>(c);  // c > 0, so truncation is floor
}

void setbit(bits& b, int i) { b[i / 64] |= std::uint64_t{1} << (i % 64); }
void clearbit(bits& b, int i) { b[i / 64] &= ~(std::uint64_t{1} << (i % 64)); }

/// How far from a its pair rule acts, px: max(rad1, rad3) (NaN only if both are).
float widest(const verlet& a) { return std::fmax(a.rad1, a.rad3); }

/// How far a's pair rule can reach in x or y, px; never negative, at most the box.
float reach(float widest) {
    float r = widest;
    if (!(r < pairrule::box)) r = static_cast<float>(pairrule::box);
    if (!(r > 0)) r = 0;
    return r;
}

void take(scratch& s, const store& st, int n) {
    for (auto& c : s.incol) c.fill(0);
    for (auto& r : s.inrow) r.fill(0);
    for (int i = 0; i < n; ++i) {
        const verlet& v = *st.verlets[i];
        s.x[i] = v.x;
        s.y[i] = v.y;
        s.done[i] = v.done != 0;
        s.fixed[i] = v.fixed != 0;
        s.col[i] = static_cast<std::uint8_t>(cell(v.x, columns));
        s.row[i] = static_cast<std::uint8_t>(cell(v.y, rows));
        setbit(s.incol[s.col[i]], i);
        setbit(s.inrow[s.row[i]], i);
    }
}

/// Keeps particle k's bits in step with its position after a push.
void moved(scratch& s, int k) {
    const int c = cell(s.x[k], columns), r = cell(s.y[k], rows);
    if (c != s.col[k]) {
        clearbit(s.incol[s.col[k]], k);
        setbit(s.incol[c], k);
        s.col[k] = static_cast<std::uint8_t>(c);
    }
    if (r != s.row[k]) {
        clearbit(s.inrow[s.row[k]], k);
        setbit(s.inrow[r], k);
        s.row[k] = static_cast<std::uint8_t>(r);
    }
}

/// Particles after i whose cells meet the square of half-side `range` around
/// (x, y), as bits.
void gather(const scratch& s, int i, int n, float x, float y, float range, bits& out) {
    const int c0 = cell(x - range, columns), c1 = cell(x + range, columns);
    const int r0 = cell(y - range, rows), r1 = cell(y + range, rows);
    const int w0 = (i + 1) / 64, w1 = (n + 63) / 64;
    for (int w = w0; w < w1; ++w) {
        std::uint64_t c = 0, r = 0;
        for (int k = c0; k <= c1; ++k) c |= s.incol[k][w];
        for (int k = r0; k <= r1; ++k) r |= s.inrow[k][w];
        out[w] = c & r;
    }
    if ((i + 1) % 64 != 0) out[w0] &= ~std::uint64_t{0} << ((i + 1) % 64);
}

/// The pair (a, k) unless it provably changes nothing; true if it was applied.
inline bool visit(scratch& s, int k, float& ax, float& ay, float r, double reach2, bool afixed,
                  const verlet& a) {
    const float dx = ax - s.x[k], dy = ay - s.y[k];
    if (!(std::fabs(dx) <= r && std::fabs(dy) <= r)) return false;
    const double d2 = double{dx} * dx + double{dy} * dy;
    if (d2 >= reach2 && d2 != 0) return false;
    pairrule::apply(ax, ay, afixed, a.rad1, a.rad2, a.rad3, s.x[k], s.y[k], s.fixed[k]);
    return true;
}

}  // namespace

void sweep(store& st) {
    const int n = std::clamp(st.vcount, 0, store::slots);
    static thread_local scratch s;
    take(s, st, n);

    bits near{};
    std::array<int, store::slots> list;
    for (int i = 0; i < n; ++i) {
        verlet& a = *st.verlets[i];

        // Motion step, on the position the earlier pairs have left.
        if (!a.fixed) {
            a.x = s.x[i];
            a.y = s.y[i];
            a.update();
            s.x[i] = a.x;
            s.y[i] = a.y;
        }
        a.done = 1;
        s.done[i] = 1;

        const float big = widest(a);
        const float r = reach(big);
        const double reach2 = double{big} * big;
        const bool afixed = a.fixed != 0;
        float ax = s.x[i], ay = s.y[i];
        const float x0 = ax, y0 = ay;

        // Later particles that could be within reach while a stays within
        // `margin` of where it is now, in store order: inside the square of
        // half-side reach, and within max(rad1, rad3) (at most the box's corner),
        // each widened by a's room to move.
        const float loose = r + margin + rounding;
        const float round = std::fmin(big, maxreach) + 1.5f * margin + rounding;
        const float round2 = round * round;
        gather(s, i, n, x0, y0, loose, near);
        int m = 0;
        for (int w = (i + 1) / 64; w < (n + 63) / 64; ++w) {
            for (std::uint64_t b = near[w]; b != 0; b &= b - 1) {
                const int k = w * 64 + __builtin_ctzll(b);
                const float dx = s.x[k] - x0, dy = s.y[k] - y0;
                list[m] = k;
                m += (std::fabs(dx) <= loose) & (std::fabs(dy) <= loose) &
                     (dx * dx + dy * dy <= round2) & (s.done[k] == 0);
            }
        }

        // Pairs with every later particle not yet marked, in store order. Should a
        // be pushed beyond the margin, every remaining particle is looked at.
        int from = n;
        for (int c = 0; c < m; ++c) {
            const int k = list[c];
            if (!visit(s, k, ax, ay, r, reach2, afixed, a)) continue;
            moved(s, k);
            if (std::fabs(ax - x0) > margin || std::fabs(ay - y0) > margin) {
                from = k + 1;
                break;
            }
        }
        for (int k = from; k < n; ++k) {
            if (s.done[k] == 0 && visit(s, k, ax, ay, r, reach2, afixed, a)) moved(s, k);
        }

        s.x[i] = ax;
        s.y[i] = ay;
    }

    // Hand the positions back and leave the marks clear for the next frame.
    for (int i = 0; i < n; ++i) {
        verlet& v = *st.verlets[i];
        v.x = s.x[i];
        v.y = s.y[i];
        v.done = 0;
    }
}
