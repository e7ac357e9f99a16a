// The pair rule on bare positions, shared by pair() and the sweep's hot loop so
// both do exactly the same arithmetic. Internal to the simulation.
#pragma once

#include <cmath>
#include <cstdint>

#include "sim/bitcast.h"

namespace pairrule {
constexpr double box = 60.0;       ///< pairs farther apart in x or y are skipped, px
constexpr double soft = 5.0;       ///< divides the repulsion inside rad1
constexpr double cohesion = 45.0;  ///< divides the pull inside the band
constexpr double nudge = 1.0;      ///< moves b down when the two coincide, px

/// The squared distance below which the distance is under t: for every d2 >= 0,
/// sqrt(d2) < t exactly when d2 < below(t) (both false for NaN). The rounded root
/// is monotone, so one bound exists; it lies within an ulp or two of t * t.
inline double below(double t) {
    if (!(t > 0)) return 0;  // never: the root is never negative; NaN t is never
    if (t == INFINITY) return INFINITY;
    double x = t * t;  // exact or nearly: t has at most 53 bits
    while (x > 0 && std::sqrt(std::nextafter(x, 0.0)) >= t) x = std::nextafter(x, 0.0);
    while (std::sqrt(x) < t) x = std::nextafter(x, INFINITY);
    return x;  // the least d2 whose root is t or more
}
/// The squared distance above which the distance is over t: for every d2 >= 0,
/// sqrt(d2) > t exactly when d2 > above(t) (both false for NaN).
inline double above(double t) {
    if (t != t) return INFINITY;  // NaN t: never
    if (t < 0) return -1;         // always, for d2 >= 0
    if (t == INFINITY) return INFINITY;
    double x = t * t;
    while (std::sqrt(std::nextafter(x, INFINITY)) <= t) x = std::nextafter(x, INFINITY);
    while (x > 0 && std::sqrt(x) > t) x = std::nextafter(x, 0.0);
    return x;  // the greatest d2 whose root is t or less
}

/// The radii of the particle whose turn it is, with the reciprocals that let the
/// rule's two divisions in a row be done as one multiply, and the squared
/// distances that decide the same tests as the distance does. The tests then
/// wait only for d2, not for its root: a branch that goes the other way than
/// guessed is found out while the root is still being worked out.
struct radii {
    float rad1, rad2, rad3;  ///< px
    double inv1;             ///< 1 / (rad1 * soft)
    double inv3;             ///< 1 / ((rad3 - rad2) * cohesion)
    double in1;              ///< d < rad1 when d2 < in1, px^2
    double incore;           ///< d < rad1 / 4 when d2 < incore, px^2
    double out2;             ///< d > rad2 when d2 > out2, px^2
    double in3;              ///< d < rad3 when d2 < in3, px^2

    radii(float r1, float r2, float r3)
        : rad1(r1),
          rad2(r2),
          rad3(r3),
          inv1(1.0 / (double{r1} * soft)),
          inv3(1.0 / ((double{r3} - r2) * cohesion)),
          in1(below(r1)),
          incore(below(r1 / 4.0)),
          out2(above(r2)),
          in3(below(r3)) {}
};

/// The first term of the force the long way, as the rule writes it.
inline float divided(double q, double a, double b, bool negative) {
    const double t = (q / a) / b;
    return static_cast<float>(negative ? 0.0 - t : 0.0 + t);
}
/// The first term of the force, float(0 - (q / a) / b) or float(0 + (q / a) / b),
/// for q > 0 and inv = 1 / (a * b) rounded.
///
/// The rule rounds q / a and then the quotient by b, each to double. q * inv
/// differs from that by a few rounding errors, under 6 units in its last place,
/// so both round to the same float unless a float's halfway point lies between
/// them. That needs q * inv to be within 6 units of halfway (its 29 bits below
/// float precision near 1000...0); within 64, or outside float's normal range,
/// the two divisions are done as written. The division chain is the longest
/// wait in the sweep, and this takes two divisions out of it.
inline float first(double q, double a, double b, double inv, bool negative) {
    const double fast = q * inv;
    const std::uint64_t bits = bitcast<std::uint64_t>(fast);
    const std::uint32_t below = bits & 0x1FFFFFFF;
    const std::uint32_t top = static_cast<std::uint32_t>(bits >> 52);  // sign and exponent
    const bool clear = below - (0x10000000u - 64) >= 128u;
    const bool normal = top - (1023u - 125) <= 250u;  // positive, 2^-125 .. 2^126
    if (!(clear && normal)) return divided(q, a, b, negative);
    // The exact quotient is positive too, so 0 - t is -t and rounds to -float(t).
    const float t = static_cast<float>(fast);
    return negative ? -t : t;
}

/// The force inside a quarter of rad1, where the core's push is added.
inline float core(double d, float rad1) {
    float f = 0;
    f = static_cast<float>(f - ((rad1 - d) / rad1) / soft);
    return static_cast<float>(f - (rad1 - d) / rad1);
}

/// The force between two particles d > 0 apart, d2 = d * d before the root, by
/// a's radii: negative pushes them apart, positive pulls them together, px.
[[gnu::always_inline]] inline float force(double d, double d2, const radii& r) {
    // Positions and dx, dy, f are floats; the distance and the tests on it are
    // doubles. The radii are a's. The tests on d are made on d2.
    float f = 0;
    if (d2 < r.in1) {
        if (d2 < r.incore) {
            f = core(d, r.rad1);
        } else {
            f = first(r.rad1 - d, r.rad1, soft, r.inv1, true);
        }
    }
    if (d2 > r.out2 && d2 < r.in3) {
        const double q = r.rad3 - d, a = double{r.rad3} - r.rad2;
        if (f == 0) {
            f = first(q, a, cohesion, r.inv3, false);
        } else {
            f = static_cast<float>(f + (q / a) / cohesion);
        }
    }
    return f;
}

/// The rule for a pair already known to be inside the box. Always inlined: a
/// call would pass the positions through memory, lengthening the chain.
[[gnu::always_inline]] inline void inside(float& ax, float& ay, bool afixed, const radii& r,
                                          float& bx, float& by, bool bfixed) {
    float dx = ax - bx;
    float dy = ay - by;
    const double d2 = double{dx} * dx + double{dy} * dy;
    if (d2 == 0) {
        by = static_cast<float>(double{by} + nudge);
        return;
    }

    if (dx == 0) {
        // One straight above the other, as a pointer held still pours them.
        // Then d is |dy| exactly (dy * dy is exact in double, and so is its
        // root), dy / d is exactly 1 or -1 and dx / d a zero of dx's sign, so
        // the pushes come without the root and the division to wait for.
        const float f = force(std::fabs(double{dy}), d2, r);
        dx = static_cast<float>(double{dx} * f);
        dy = static_cast<float>(std::copysign(1.0, double{dy}) * f);
    } else {
        const double d = std::sqrt(d2);
        const float f = force(d, d2, r);
        dx = static_cast<float>((dx / d) * f);
        dy = static_cast<float>((dy / d) * f);
    }
    // A float sum rounded once equals the double sum rounded to float.
    if (!afixed) {
        ax -= dx;
        ay -= dy;
    }
    if (!bfixed) {
        bx += dx;
        by += dy;
    }
}

/// The whole rule: nothing happens to a pair 60 px or more apart in x or y.
inline void apply(float& ax, float& ay, bool afixed, const radii& r, float& bx, float& by,
                  bool bfixed) {
    if (!(std::fabs(double{bx} - ax) < box && std::fabs(double{by} - ay) < box)) return;
    inside(ax, ay, afixed, r, bx, by, bfixed);
}
}  // namespace pairrule
