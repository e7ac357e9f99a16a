#include "canvas/scaler.h"

#include <algorithm>
#include <cstring>

#include "sim/world.h"

namespace {

/// Each byte of a and b mixed with weight w / 256 of b's (w 0..255), rounded:
/// two bytes at a time in 16-bit lanes, which a byte times 256 and the half for
/// rounding cannot overflow.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    const std::uint32_t v = 256 - w;
    const std::uint32_t rb =
        ((a & 0x00ff00ffu) * v + (b & 0x00ff00ffu) * w + 0x00800080u) >> 8 & 0x00ff00ffu;
    const std::uint32_t ag =
        ((a >> 8 & 0x00ff00ffu) * v + (b >> 8 & 0x00ff00ffu) * w + 0x00800080u) & 0xff00ff00u;
    return rb | ag;
}

/// n window px of one world row s, from the tables of the window columns.
void spread(std::uint32_t* d, const std::uint32_t* s, const std::int32_t* a, const std::int32_t* b,
            const std::uint8_t* w, int n) {
    for (int i = 0; i < n; ++i) d[i] = mix(s[a[i]], s[b[i]], w[i]);
}

/// n px of rows a and b mixed, w / 256 of b (w 1..255), byte by byte as mix().
void blend(std::uint32_t* d, const std::uint32_t* a, const std::uint32_t* b, int n, int w) {
    auto* dd = reinterpret_cast<std::uint8_t*>(d);
    const auto* aa = reinterpret_cast<const std::uint8_t*>(a);
    const auto* bb = reinterpret_cast<const std::uint8_t*>(b);
    const unsigned v = 256 - static_cast<unsigned>(w), u = static_cast<unsigned>(w);
    for (int i = 0; i < 4 * n; ++i)
        dd[i] = static_cast<std::uint8_t>((aa[i] * v + bb[i] * u + 128) >> 8);
}

}  // namespace

scaler::scaler(const viewport& v) : v_(v), sx_(world::width, v.w), sy_(world::height, v.h) {
    for (auto& r : rows_) r.resize(static_cast<std::size_t>(v.w));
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
    spread(rows_[i].data(), s, sx_.as() + o0, sx_.bs() + o0, sx_.weights() + o0, o1 - o0);
    held_[i] = j;
    return rows_[i].data();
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
    // The tables hold what lies around the box: world rows scaled across for an
    // earlier box were scaled for other columns.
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
