// The settled heap the benchmarks draw: the same particles for every bench, so
// that their figures can be set side by side.
#pragma once

#include <cstddef>
#include <vector>

#include "sim/store.h"
#include "sim/sweep.h"
#include "sim/verlet.h"

/// Where a particle is and where it was the frame before, px.
struct particle {
    float x, y, ox, oy;
};

/// 1000 particles poured across the floor and left to settle for 25 s of
/// frames: they lie along the bottom ~150 rows at fractional positions. Worked
/// out on the first call.
inline const std::vector<particle>& heap() {
    static const std::vector<particle> settled = [] {
        store s;
        for (int i = 0; i < 1000; ++i) {
            verlet::Create(s, float((i * 37) % 1100) - 30, 400 + float(i % 7) * 30, 1, 2, 0);
            sweep(s);
        }
        for (int i = 0; i < 1500; ++i) sweep(s);
        std::vector<particle> out;
        for (int i = 0; i < s.vcount; ++i) {
            const verlet& v = *s.verlets[static_cast<std::size_t>(i)];
            out.push_back({v.x, v.y, v.ox, v.oy});
        }
        return out;
    }();
    return settled;
}
