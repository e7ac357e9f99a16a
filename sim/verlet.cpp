#include "verlet.h"

#include <cmath>
#include <limits>

#include "store.h"

namespace {
constexpr double gravity = 0.05;      ///< px/frame^2
constexpr float leftwall = 0.0f;      ///< px
constexpr float rightwall = 1024.0f;  ///< px
constexpr float ceiling = 0.0f;       ///< px
constexpr double floorbase = 765.0;   ///< px
constexpr double ripple = 1.0;        ///< px
constexpr double ripplerate = 7.0;    ///< degrees of ripple per px
constexpr double radians = 3.14159265358979323846 / 180.0;

/// Truncates towards zero like a plain cast, but never overflows: NaN gives 0 and
/// values beyond the int range saturate.
std::int32_t truncate(float r) {
    if (std::isnan(r)) return 0;
    if (r >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (r <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}
}  // namespace

double floorat(float x) { return floorbase + std::sin(x * ripplerate * radians) * ripple; }

verlet* verlet::Create(store& s, float x, float y, float mass, float r, std::int32_t fixed) {
    if (s.vcount < 0 || s.vcount >= store::slots) return nullptr;
    auto v = std::make_unique<verlet>();
    v->x = x;
    v->y = y;
    v->mass = mass;
    v->ox = x;
    v->oy = static_cast<float>(double{y} + 4.0);
    v->r = truncate(r);
    v->rad1 = 20.0f;
    v->rad2 = 20.0f;
    v->rad3 = 24.0f;
    v->fixed = fixed;
    verlet* made = v.get();
    s.verlets[s.vcount++] = std::move(v);
    return made;
}

void verlet::update() {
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
