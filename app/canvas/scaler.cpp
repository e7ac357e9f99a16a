#include "canvas/scaler.h"

#include <algorithm>
#include <cstring>

#include "sim/world.h"

namespace {

/// World row s spread over window columns [o0, o1) at a whole scale k: each
/// world px k times; d[0] is column o0.
void repeat(std::uint32_t* d, const std::uint32_t* s, int k, int o0, int o1) {
    int o = o0;
    for (; o < o1 && o % k != 0; ++o) *d++ = s[o / k];
    const int blocks = (o1 - o) / k;
    const std::uint32_t* from = s + o / k;
    if (k == 2) {
#pragma omp simd
        for (int i = 0; i < blocks; ++i) {
            d[2 * i] = from[i];
            d[2 * i + 1] = from[i];
        }
    } else {
        for (int i = 0; i < blocks; ++i) std::fill_n(d + k * i, k, from[i]);
    }
    d += k * blocks;
    for (o += k * blocks; o < o1; ++o) *d++ = s[o / k];
}

/// n px of a and b mixed byte by byte into a, each byte i with its own weight
/// w[i] / 256 of b (0..255), rounded.
void blendeach(std::uint32_t* a, const std::uint32_t* b, const std::uint8_t* w, int n) {
    auto* aa = reinterpret_cast<std::uint8_t*>(a);
    const auto* bb = reinterpret_cast<const std::uint8_t*>(b);
#pragma omp simd
    for (int i = 0; i < 4 * n; ++i) {
        const unsigned u = w[i];
        aa[i] = static_cast<std::uint8_t>((aa[i] * (256 - u) + bb[i] * u + 128) >> 8);
    }
}

/// n px of rows a and b mixed byte by byte into d, w / 256 of b (1..255),
/// rounded.
void blend(std::uint32_t* d, const std::uint32_t* a, const std::uint32_t* b, int n, int w) {
    auto* dd = reinterpret_cast<std::uint8_t*>(d);
    const auto* aa = reinterpret_cast<const std::uint8_t*>(a);
    const auto* bb = reinterpret_cast<const std::uint8_t*>(b);
    const unsigned v = 256 - static_cast<unsigned>(w), u = static_cast<unsigned>(w);
#pragma omp simd
    for (int i = 0; i < 4 * n; ++i) {
        dd[i] = static_cast<std::uint8_t>((aa[i] * v + bb[i] * u + 128) >> 8);
    }
}

}  // namespace

scaler::scaler(const viewport& v)
    : v_(v),
      sx_(world::width, v.w),
      sy_(world::height, v.h),
      seconds_(static_cast<std::size_t>(v.w)),
      weights_(4 * static_cast<std::size_t>(v.w)) {
    for (auto& r : rows_) r.resize(static_cast<std::size_t>(v.w));
    for (std::size_t i = 0; i < weights_.size(); ++i) {
        weights_[i] = static_cast<std::uint8_t>(sx_.weight(static_cast<int>(i / 4)));
    }
}

const std::uint32_t* scaler::across(const std::uint32_t* src, std::ptrdiff_t spitch, int j,
                                    int keep, int o0, int o1) {
    const std::uint32_t* s = src + j * spitch;
    if (sx_.whole() == 1) return s + o0;  // the world's own columns
    for (int i = 0; i < 2; ++i) {
        if (held_[i] == j) return rows_[i].data();
    }
    // Rows are asked for top to bottom, so the row above is done with.
    int i = held_[0] <= held_[1] ? 0 : 1;
    if (held_[i] == keep) i = 1 - i;
    std::uint32_t* d = rows_[i].data();
    if (sx_.whole() > 1) {
        repeat(d, s, sx_.whole(), o0, o1);
    } else {
        // Each window px's two world px gathered, then mixed: in bytes, as a
        // loop that vectorises (the gathers do not).
        const std::int32_t *a = sx_.as(), *b = sx_.bs();
        std::uint32_t* second = seconds_.data();
        for (int o = o0; o < o1; ++o) {
            d[o - o0] = s[a[o]];
            second[o - o0] = s[b[o]];
        }
        blendeach(d, second, weights_.data() + 4 * o0, o1 - o0);
    }
    held_[i] = j;
    return d;
}

region scaler::draw(const std::uint32_t* src, std::ptrdiff_t spitch, std::uint32_t* dst,
                    std::ptrdiff_t dpitch, region world) {
    const int x0 = std::max(world.x0, 0), x1 = std::min(world.x1, world::width);
    const int y0 = std::max(world.y0, 0), y1 = std::min(world.y1, world::height);
    if (x0 >= x1 || y0 >= y1) return {};
    // Window px of the area, clipped to the window.
    const stretch::span cols = sx_.showing(x0, x1), rows = sy_.showing(y0, y1);
    const int o0 = std::max(cols.from, -v_.x), o1 = std::min(cols.to, v_.winw - v_.x);
    const int p0 = std::max(rows.from, -v_.y), p1 = std::min(rows.to, v_.winh - v_.y);
    if (o0 >= o1 || p0 >= p1) return {};
    // In two passes: each world row the box needs is scaled across once, and
    // each window row is a copy of one such row or a mix of two (at whole
    // scales always a copy). The rows scaled across for an earlier box were
    // scaled for other columns.
    held_[0] = held_[1] = -1;
    const int n = o1 - o0;
    for (int p = p0; p < p1; ++p) {
        std::uint32_t* d = dst + (v_.y + p) * dpitch + v_.x + o0;
        const int ja = sy_.a(p), w = sy_.weight(p);
        const std::uint32_t* ra = across(src, spitch, ja, -1, o0, o1);
        if (w == 0) {
            std::memcpy(d, ra, static_cast<std::size_t>(n) * sizeof *d);
        } else {
            blend(d, ra, across(src, spitch, sy_.b(p), ja, o0, o1), n, w);
        }
    }
    return {v_.x + o0, v_.y + p0, v_.x + o1, v_.y + p1};
}

void scaler::drawall(const std::uint32_t* src, std::ptrdiff_t spitch, std::uint32_t* dst,
                     std::ptrdiff_t dpitch) {
    constexpr std::uint32_t black = 0xff000000u;
    const region a = v_.area();
    // The area's rows and columns within the window (it overhangs only a
    // window of no size).
    const int ax0 = std::clamp(a.x0, 0, v_.winw), ax1 = std::clamp(a.x1, 0, v_.winw);
    const int ay0 = std::clamp(a.y0, 0, v_.winh), ay1 = std::clamp(a.y1, 0, v_.winh);
    for (int y = 0; y < v_.winh; ++y) {
        std::uint32_t* d = dst + y * dpitch;
        if (y < ay0 || y >= ay1) {
            std::fill_n(d, v_.winw, black);
        } else {
            std::fill_n(d, ax0, black);
            std::fill_n(d + ax1, v_.winw - ax1, black);
        }
    }
    draw(src, spitch, dst, dpitch, {0, 0, world::width, world::height});
}
