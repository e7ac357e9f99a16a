/*
 * Turns filter coordinates into rows of 32-bit pixels. A tap holds the two texels and the weight
 * that tapof gets from a coordinate; sample uses one tap across and one down to mix four texels
 * channel by channel. addrow and maskrow share that and differ in alpha: one scales the colour by
 * it, the other only tests it.
 */
#include "canvas/sampler.h"

#include <algorithm>

#include "canvas/filter.h"

// With v = -128 and n = 4, i is -1, both indexes clamp to 0 and w is 128, so the edge texel is
// mixed with itself.
tap tapof(std::int32_t v, int n) {
    const int i = v >> 8;  // floor, also below zero
    return {std::clamp(i, 0, n - 1), std::clamp(i + 1, 0, n - 1), v & 255};
}

namespace {

/// The four channels of the picture filtered at (x, y).
struct texel {
    int c[4];
};
inline texel sample(const std::uint8_t* row0, const std::uint8_t* row1, tap x, int wy) {
    const std::uint8_t* p00 = row0 + x.a * 4;
    const std::uint8_t* p10 = row0 + x.b * 4;
    const std::uint8_t* p01 = row1 + x.a * 4;
    const std::uint8_t* p11 = row1 + x.b * 4;
    texel t;
    for (int c = 0; c < 4; ++c) {
        t.c[c] =
            filter::lerp(filter::lerp(p00[c], p10[c], x.w), filter::lerp(p01[c], p11[c], x.w), wy);
    }
    return t;
}

}  // namespace

void addrow(const picture& p, const tap* xs, int n, tap y, tint t, std::uint32_t* out) {
    const std::size_t stride = static_cast<std::size_t>(p.w) * 4;
    const std::uint8_t* row0 = p.rgba.data() + static_cast<std::size_t>(y.a) * stride;
    const std::uint8_t* row1 = p.rgba.data() + static_cast<std::size_t>(y.b) * stride;
    for (int i = 0; i < n; ++i) {
        const texel s = sample(row0, row1, xs[i], y.w);
        const int a = filter::mul(s.c[3], t.a);
        // Tint first, then alpha, rounding each time: 200 tinted by 128 gives 100, and alpha 128
        // then gives 50.
        const int r = filter::mul(filter::mul(s.c[0], t.r), a);
        const int g = filter::mul(filter::mul(s.c[1], t.g), a);
        const int b = filter::mul(filter::mul(s.c[2], t.b), a);
        out[i] = static_cast<std::uint32_t>(r << 16 | g << 8 | b);
    }
}

void maskrow(const picture& p, const tap* xs, int n, tap y, tint t, std::uint32_t* dst) {
    const std::size_t stride = static_cast<std::size_t>(p.w) * 4;
    const std::uint8_t* row0 = p.rgba.data() + static_cast<std::size_t>(y.a) * stride;
    const std::uint8_t* row1 = p.rgba.data() + static_cast<std::size_t>(y.b) * stride;
    for (int i = 0; i < n; ++i) {
        const texel s = sample(row0, row1, xs[i], y.w);
        // Tested on the picture's own alpha; t.a plays no part here.
        if (s.c[3] < 128) continue;
        const int r = filter::mul(s.c[0], t.r);
        const int g = filter::mul(s.c[1], t.g);
        const int b = filter::mul(s.c[2], t.b);
        dst[i] = 0xff000000u | static_cast<std::uint32_t>(r << 16 | g << 8 | b);
    }
}
