// The motion step on bare fields, shared by verlet::update and the sweep so both
// do exactly the same arithmetic. Internal to the simulation.
#pragma once

#include <cmath>

#include "sim/world.h"

namespace motion {
constexpr double gravity = 0.05;                  ///< px/frame^2
constexpr float leftwall = 0.0f;                  ///< px
constexpr float rightwall = float(world::width);  ///< px
constexpr float ceiling = 0.0f;                   ///< px
constexpr double floorbase = 765.0;               ///< px
constexpr double ripple = 1.0;                    ///< px
constexpr double ripplerate = 7.0;                ///< degrees of ripple per px
constexpr double radians = 3.14159265358979323846 / 180.0;

/// Height of the rippled floor under x, px.
inline double floorat(float x) {
    return floorbase + std::sin(x * ripplerate * radians) * ripple;
}

/// Verlet integration with gravity, then walls, floor, ceiling; positions in px.
/// Inlined so that the sweep keeps the position in registers.
[[gnu::always_inline]] inline void step(float& x, float& y, float& ox, float& oy) {
    // Integrate: velocity is what the last step travelled.
    const float vx = x - ox;
    const float vy = y - oy;
    ox = x;
    oy = y;
    x = static_cast<float>(double{x} + vx);
    y = static_cast<float>(double{y} + vy + gravity);

    // Walls, then the floor under the corrected x, then the ceiling. Each test is
    // written so that NaN fails it and is replaced by the bound.
    if (!(x >= leftwall)) x = leftwall;
    if (!(x <= rightwall)) x = rightwall;
    // The floor is nowhere higher up than floorbase - ripple (sine >= -1), so a
    // particle above that line needs no sine taken.
    if (!(double{y} <= floorbase - ripple)) {
        const double fl = floorat(x);
        if (!(double{y} <= fl)) y = static_cast<float>(fl);
    }
    if (!(y >= ceiling)) y = ceiling;
}
}  // namespace motion
