/*
 * Appends new particles to a store and steps a single one with the sweep's own motion arithmetic.
 */
#include "sim/verlet.h"

#include <cmath>
#include <limits>

#include "sim/motion.h"
#include "sim/store.h"

namespace {
/// Truncates towards zero like a plain cast, but never overflows: NaN gives 0 and
/// values beyond the int range saturate.
std::int32_t truncate(float r) {
    if (std::isnan(r)) return 0;
    // The int maximum has no exact float but 2^31 does, hence >=.
    if (r >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (r <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}
}  // namespace

double floorat(float x) {
    return motion::floorat(x);
}

verlet* verlet::Create(store& s, float x, float y, float mass, float r, std::int32_t fixed) {
    if (s.vcount < 0 || s.vcount >= store::slots) return nullptr;
    auto v = std::make_unique<verlet>();
    v->x = x;
    v->y = y;
    v->mass = mass;
    v->ox = x;
    // y grows downwards, so y = 100 gives oy = 104 and a velocity of -4, upwards.
    v->oy = static_cast<float>(double{y} + 4.0);
    v->r = truncate(r);
    v->rad1 = 20.0f;
    v->rad2 = 20.0f;
    v->rad3 = 24.0f;
    v->fixed = fixed;
    // Taken before the move empties v; the store then owns the particle.
    verlet* made = v.get();
    s.verlets[s.vcount++] = std::move(v);
    return made;
}

void verlet::update() {
    motion::step(x, y, ox, oy);
}
