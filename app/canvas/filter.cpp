#include "canvas/filter.h"

#include <algorithm>
#include <cmath>

namespace filter {

namespace {
/// px from the origin beyond which quad edges are held; far outside any area.
constexpr double reach = 1 << 24;
}  // namespace

std::int32_t linear(float d, float size, int n, bool mirror) {
    float s = d / size;
    if (mirror) s = 1.0f - s;
    const float v = s * static_cast<float>(n) * 256.0f - 128.0f;
    const float held = std::clamp(v, -1e8f, 1e8f);  // also keeps NaN out of the conversion
    return static_cast<std::int32_t>(std::nearbyint(held == held ? held : 0.0f));
}

int nearest(float d, float size, int n, bool mirror) {
    float s = d / size;
    if (mirror) s = 1.0f - s;
    const float v = std::clamp(s * static_cast<float>(n) * 256.0f, -1e8f, 1e8f);
    const auto i = static_cast<std::int32_t>(std::nearbyint(v == v ? v : 0.0f)) >> 8;
    return std::clamp<std::int32_t>(i, 0, n - 1);
}

namespace {
/// Edge e in 1/256 px, rounded to nearest (ties to even).
std::int64_t snap(float e) {
    return static_cast<std::int64_t>(std::nearbyint(std::clamp<double>(e, -reach, reach) * 256));
}
/// floor(a / 256) and ceil(a / 256) for any sign.
std::int64_t floor256(std::int64_t a) {
    return a >= 0 ? a / 256 : -((-a + 255) / 256);
}
std::int64_t ceil256(std::int64_t a) {
    return -floor256(-a);
}
}  // namespace

run columns(float lo, float hi) {
    if (std::isnan(lo) || std::isnan(hi)) return {};
    // Pixel c's centre, in 1/256 px, is 256 c + 128.
    const std::int64_t a = ceil256(snap(lo) - 128);  // first centre at or right of lo
    const std::int64_t b = ceil256(snap(hi) - 128);  // first centre at or right of hi
    if (b <= a) return {};
    return {static_cast<int>(a), static_cast<int>(b - a)};
}

run rows(float lo, float hi) {
    if (std::isnan(lo) || std::isnan(hi)) return {};
    const std::int64_t a = floor256(snap(lo) - 128) + 1;  // first centre below lo
    const std::int64_t b = floor256(snap(hi) - 128) + 1;  // first centre below hi
    if (b <= a) return {};
    return {static_cast<int>(a), static_cast<int>(b - a)};
}

}  // namespace filter
