/*
 * Steps every particle one frame in store order, rounding to float at fixed points that a
 * bit-for-bit comparison depends on. Velocity is not stored: it is the gap between x, y and ox,
 * oy, so a push or pull carries on into later frames. The sweep moves a particle, marks it done,
 * then pairs it with those still unmarked, so two particles meet once a frame. Marks must be
 * cleared before the next sweep, or marked particles stop acting on each other.
 */
#include "oracle/oracle.h"

#include <cmath>

#include "sim/store.h"
#include "sim/verlet.h"
#include "sim/world.h"

namespace oracle {

void update(verlet& p) {
    float vx = p.x - p.ox;
    float vy = p.y - p.oy;
    p.ox = p.x;
    p.oy = p.y;
    p.x = static_cast<float>(static_cast<double>(p.x) + static_cast<double>(vx));
    p.y = static_cast<float>(static_cast<double>(p.y) + static_cast<double>(vy) + 0.05);
    // Negated so that NaN is caught too: x becomes 0, and y below lands on the floor.
    if (!(p.x >= 0)) p.x = 0;
    if (!(p.x <= world::width)) p.x = world::width;
    double degrees = static_cast<double>(p.x) * 7.0;
    double floor = 765.0 + std::sin(degrees * (3.14159265358979323846 / 180.0)) * 1.0;
    if (!(static_cast<double>(p.y) <= floor)) p.y = static_cast<float>(floor);
    if (!(p.y >= 0)) p.y = 0;
}

void pair(verlet& a, verlet& b) {
    double adx = std::fabs(static_cast<double>(b.x) - static_cast<double>(a.x));
    double ady = std::fabs(static_cast<double>(b.y) - static_cast<double>(a.y));
    if (!(adx < 60.0 && ady < 60.0)) return;
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    double dd = static_cast<double>(dx) * static_cast<double>(dx) +
                static_cast<double>(dy) * static_cast<double>(dy);
    // Without a distance there is no direction, and dividing by d would give NaN; b drops 1 px
    // even when fixed.
    if (dd == 0) {
        b.y = static_cast<float>(static_cast<double>(b.y) + 1.0);
        return;
    }
    float f = 0;
    double d = std::sqrt(dd);
    double r1 = a.rad1, r2 = a.rad2, r3 = a.rad3;
    if (d < r1) {
        f = static_cast<float>(static_cast<double>(f) - ((r1 - d) / r1) / 5.0);
        // With r1 = 20 and d = 4, f goes from -0.16 to -0.96; negative pushes the two apart.
        if (d < r1 / 4.0) f = static_cast<float>(static_cast<double>(f) - (r1 - d) / r1);
    }
    // Attraction, near 1/45 just past r2 and fading to 0 at r3.
    if (d > r2 && d < r3) {
        f = static_cast<float>(static_cast<double>(f) + ((r3 - d) / (r3 - r2)) / 45.0);
    }
    dx = static_cast<float>((static_cast<double>(dx) / d) * static_cast<double>(f));
    dy = static_cast<float>((static_cast<double>(dy) / d) * static_cast<double>(f));
    if (a.fixed == 0) {
        a.x = static_cast<float>(static_cast<double>(a.x) - static_cast<double>(dx));
        a.y = static_cast<float>(static_cast<double>(a.y) - static_cast<double>(dy));
    }
    if (b.fixed == 0) {
        b.x = static_cast<float>(static_cast<double>(b.x) + static_cast<double>(dx));
        b.y = static_cast<float>(static_cast<double>(b.y) + static_cast<double>(dy));
    }
}

void sweep(store& s) {
    int n = s.vcount;
    for (int i = 0; i < n; ++i) {
        verlet& a = *s.verlets[i];
        if (a.fixed == 0) update(a);
        a.done = 1;
        for (int j = 0; j < n; ++j) {
            verlet& b = *s.verlets[j];
            if (b.done == 0) pair(a, b);
        }
    }
}

void unmark(store& s) {
    for (int i = 0; i < s.vcount; ++i) s.verlets[i]->done = 0;
}

void pull(verlet& p, float px, float py) {
    float dx = px - p.x;
    float dy = py - p.y;
    double d = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    if (d == 0) return;
    // Moving the old position away from the pointer adds 0.2 px a frame towards it, whatever the
    // distance.
    p.ox = static_cast<float>(static_cast<double>(p.ox) - (dx / d) / 5.0);
    p.oy = static_cast<float>(static_cast<double>(p.oy) - (dy / d) / 5.0);
}

}  // namespace oracle
