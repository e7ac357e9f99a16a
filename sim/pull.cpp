#include "sim/pull.h"

#include <cmath>

#include "sim/verlet.h"

namespace {
constexpr double divisor = 5.0;  ///< 1/divisor px/frame gained per frame of pull
}

void pull(verlet& p, float px, float py) {
    const float dx = px - p.x;
    const float dy = py - p.y;
    const double d = std::sqrt(double{dx} * dx + double{dy} * dy);
    // At the point itself there is no direction to pull in; dividing by zero would
    // make the position NaN and throw the particle into the corner.
    if (d == 0) return;
    p.ox = static_cast<float>(p.ox - (dx / d) / divisor);
    p.oy = static_cast<float>(p.oy - (dy / d) / divisor);
}
