// The particle record: a position, the position before the last step, and the
// radii of its pair rule. Velocity is never stored; it is (x - ox, y - oy).
#pragma once

#include <cstdint>

struct store;

struct verlet {
    float x = 0;     ///< current position, px from the left edge
    float y = 0;     ///< current position, px from the top edge
    float mass = 0;  ///< kept from Create; nothing reads it
    float ox = 0;    ///< x before the last motion step, px
    float oy = 0;    ///< y before the last motion step, px
    std::int32_t done = 0;   ///< 1 between its turn in the sweep and the drawing sweep
    std::int32_t r = 0;      ///< kept from Create (truncated); nothing reads it
    std::int32_t fixed = 0;  ///< 1 = pinned: its own step never moves it
    float rad1 = 0;  ///< repulsion radius, px
    float rad2 = 0;  ///< inner edge of the cohesion band, px
    float rad3 = 0;  ///< outer edge of the cohesion band, px

    /// Makes a particle at (x, y) moving 4 px/frame upwards and appends it to `s`.
    /// Returns nullptr, leaving `s` untouched, when every slot is taken.
    static verlet* Create(store& s, float x, float y, float mass, float r, std::int32_t fixed);

    /// One motion step: Verlet integration with gravity, then walls, floor, ceiling.
    void update();
};

/// Height of the rippled floor under x, px (between 764 and 766).
double floorat(float x);
