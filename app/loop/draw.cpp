/*
 * Draws the particles as additive sprites or streaks after the simulation sweep. updateall() runs
 * the sweep and then drawall(), which hands the unpinned particles to draw(); that sets the pen
 * and asks for V afresh each time, so one frame can mix both forms.
 */
#include "loop/draw.h"

#include <cstddef>

#include "loop/landmarks.h"
#include "platform/devices.h"
#include "platform/screen.h"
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

// With x = 10 and ox = 8, ex is 8 - 2 * 2 = 4, so the line spans 6 px. A particle at rest gives a
// zero-length line, and only the plot shows it.
void drawstreak(screen& s, float x, float y, float ox, float oy) {
    // 3 displacements long: the end lies 2 displacements behind (ox, oy).
    const float ex = ox - (x - ox) * 2.0f;
    const float ey = oy - (y - oy) * 2.0f;
    s.drawline(x, y, ex, ey);
    s.plot(ex, ey);
}

void draw(screen& s, devices& d, const verlet& v, int blob) {
    particlepen(s);
    if (d.keydown(vk::v)) {
        drawstreak(s, v.x, v.y, v.ox, v.oy);
        s.setscale(1.0f, 1.0f);  // as after a sprite
    } else {
        drawsprite(s, v.x, v.y, blob);
    }
}

void drawall(screen& s, devices& d, store& st, int blob) {
    const std::int32_t n = st.vcount;
    for (std::int32_t i = 0; i < n; ++i) {
        verlet& v = *st.verlets[static_cast<std::size_t>(i)];
        v.done = 0;
        if (v.fixed == 0) draw(s, d, v, blob);
    }
}

void updateall(screen& s, devices& d, store& st, int blob, landmarks* watch) {
    sweep(st);
    if (watch) watch->simulated();
    drawall(s, d, st, blob);
}
