#include "scaler/scaler.h"

#include <algorithm>
#include <cstring>

// x86's SSE2 has a pass of its own for fractional scales; elsewhere (a web
// page) plain loops do it. DRIFTWELL_SCALER_PLAIN leaves it out on x86 too,
// for the tests of the plain loops.
#if defined(__SSE2__) && !defined(DRIFTWELL_SCALER_PLAIN)
#define DRIFTWELL_SCALER_SSE2 1
#include <emmintrin.h>
#endif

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

/// n window px of world row s: window px i mixes s[a[i]] and s[b[i]], each
/// byte with weight w[4 i + byte] / 256 of the second. `second` is scratch of
/// n px.
void spread(std::uint32_t* d, const std::uint32_t* s, const std::int32_t* a, const std::int32_t* b,
            const std::uint8_t* w, std::uint32_t* second, int n) {
    int i = 0;
#if DRIFTWELL_SCALER_SSE2
    // Four at a time, the gathered px mixed where they were loaded: a quarter
    // less CPU time at fractional scales than gathering into rows and mixing
    // those (scaler_bench).
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128), all = _mm_set1_epi16(256);
    const auto mixed = [&](__m128i p, __m128i q, __m128i wq) {
        const __m128i sum =
            _mm_add_epi16(_mm_mullo_epi16(p, _mm_sub_epi16(all, wq)), _mm_mullo_epi16(q, wq));
        return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
    };
    const auto gather = [&](const std::int32_t* at) {
        return _mm_set_epi32(static_cast<int>(s[at[3]]), static_cast<int>(s[at[2]]),
                             static_cast<int>(s[at[1]]), static_cast<int>(s[at[0]]));
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i p = gather(a + i), q = gather(b + i);
        const __m128i wq = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 4 * i));
        const __m128i low = mixed(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(q, zero),
                                  _mm_unpacklo_epi8(wq, zero));
        const __m128i high = mixed(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(q, zero),
                                   _mm_unpackhi_epi8(wq, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(low, high));
    }
#endif
    // Gathered into two rows, then mixed in bytes: a loop that vectorises (the
    // gathers do not).
    for (int j = i; j < n; ++j) {
        d[j] = s[a[j]];
        second[j] = s[b[j]];
    }
    blendeach(d + i, second + i, w + 4 * i, n - i);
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
        spread(d, s, sx_.as() + o0, sx_.bs() + o0, weights_.data() + 4 * o0, seconds_.data(),
               o1 - o0);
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
