#include "loop/draw.h"

#include <cstddef>

#include "loop/landmarks.h"
#include "platform/platform.h"
#include "sim/store.h"
#include "sim/sweep.h"

namespace {
constexpr float spritescale = 1.5f;  ///< sprite size over its pixel size
}  // namespace

void particlepen(screen& s) {
    s.setblend(blend::add);
    s.setalpha(1.0f);
    s.setscale(1.0f, 1.0f);
    s.setcolor(100, 100, 255);
}

void drawsprite(screen& s, float x, float y, int blob) {
    s.setscale(spritescale, spritescale);
    if (blob >= 0) s.drawimage(blob, x, y);
    s.setscale(1.0f, 1.0f);
}

void drawstreak(screen& s, float x, float y, float ox, float oy) {
    // 3 displacements long: the end lies 2 displacements behind (ox, oy).
    const float ex = ox - (x - ox) * 2.0f;
    const float ey = oy - (y - oy) * 2.0f;
    s.drawline(x, y, ex, ey);
    s.plot(ex, ey);
}

void draw(platform& p, const verlet& v, int blob) {
    particlepen(p);
    if (p.keydown(vk::v)) {
        drawstreak(p, v.x, v.y, v.ox, v.oy);
        p.setscale(1.0f, 1.0f);  // as after a sprite
    } else {
        drawsprite(p, v.x, v.y, blob);
    }
}

void drawall(platform& p, store& s, int blob) {
    const std::int32_t n = s.vcount;
    for (std::int32_t i = 0; i < n; ++i) {
        verlet& v = *s.verlets[static_cast<std::size_t>(i)];
        v.done = 0;
        if (v.fixed == 0) draw(p, v, blob);
    }
}

void updateall(platform& p, store& s, int blob, landmarks* watch) {
    sweep(s);
    if (watch) watch->simulated();
    drawall(p, s, blob);
}
