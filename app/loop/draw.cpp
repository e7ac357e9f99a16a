#include "draw.h"

#include <cstddef>

#include "platform.h"
#include "store.h"
#include "sweep.h"

namespace {
constexpr float spritescale = 1.5f;  ///< sprite size over its pixel size
}  // namespace

void draw(platform& p, const verlet& v, int blob) {
    p.setblend(blend::add);
    p.setalpha(1.0f);
    p.setscale(1.0f, 1.0f);
    p.setcolor(100, 100, 255);
    if (p.keydown(vk::v)) {
        // A streak 3 displacements long, trailing behind the particle.
        const float ex = v.ox - (v.x - v.ox) * 2.0f;
        const float ey = v.oy - (v.y - v.oy) * 2.0f;
        p.drawline(v.x, v.y, ex, ey);
        p.plot(ex, ey);
    } else {
        p.setscale(spritescale, spritescale);
        if (blob >= 0) p.drawimage(blob, v.x, v.y);
    }
    p.setscale(1.0f, 1.0f);
}

void drawall(platform& p, store& s, int blob) {
    const std::int32_t n = s.vcount;
    for (std::int32_t i = 0; i < n; ++i) {
        verlet& v = *s.verlets[static_cast<std::size_t>(i)];
        v.done = 0;
        if (v.fixed == 0) draw(p, v, blob);
    }
}

void updateall(platform& p, store& s, int blob) {
    sweep(s);
    drawall(p, s, blob);
}
