// The pair rule on bare positions, shared by pair() and the sweep's hot loop so
// both do exactly the same arithmetic. Internal to the simulation.
#pragma once

#include <cmath>

namespace pairrule {
constexpr double box = 60.0;        ///< pairs farther apart in x or y are skipped, px
constexpr double soft = 5.0;        ///< divides the repulsion inside rad1
constexpr double cohesion = 45.0;   ///< divides the pull inside the band
constexpr double nudge = 1.0;       ///< moves b down when the two coincide, px

/// Positions and dx, dy, f are floats; the distance and the tests on it are
/// doubles. The radii are a's.
inline void apply(float& ax, float& ay, bool afixed, float rad1, float rad2, float rad3,
                  float& bx, float& by, bool bfixed) {
    if (!(std::fabs(double{bx} - ax) < box && std::fabs(double{by} - ay) < box)) return;

    float dx = ax - bx;
    float dy = ay - by;
    const double d2 = double{dx} * dx + double{dy} * dy;
    if (d2 == 0) {
        by = static_cast<float>(double{by} + nudge);
        return;
    }

    float f = 0;
    const double d = std::sqrt(d2);
    if (d < rad1) {
        f = static_cast<float>(f - ((rad1 - d) / rad1) / soft);
        if (d < rad1 / 4.0) f = static_cast<float>(f - (rad1 - d) / rad1);
    }
    if (d > rad2 && d < rad3) {
        f = static_cast<float>(f + ((rad3 - d) / (double{rad3} - rad2)) / cohesion);
    }

    dx = static_cast<float>((dx / d) * f);
    dy = static_cast<float>((dy / d) * f);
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
}  // namespace pairrule
