#include "filter.h"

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
    const float u = std::floor(s * static_cast<float>(n));
    if (!(u > 0)) return 0;
    return u >= static_cast<float>(n) ? n - 1 : static_cast<int>(u);
}

run columns(float lo, float hi) {
    if (std::isnan(lo) || std::isnan(hi)) return {};
    // Exact in double: the first centre at or right of each edge.
    const double a = std::ceil(std::clamp<double>(lo, -reach, reach) - 0.5);
    const double b = std::ceil(std::clamp<double>(hi, -reach, reach) - 0.5);
    if (b <= a) return {};
    return {static_cast<int>(a), static_cast<int>(b - a)};
}

run rows(float lo, float hi) {
    if (std::isnan(lo) || std::isnan(hi)) return {};
    // The first centre strictly below each edge.
    const double a = std::floor(std::clamp<double>(lo, -reach, reach) - 0.5) + 1;
    const double b = std::floor(std::clamp<double>(hi, -reach, reach) - 0.5) + 1;
    if (b <= a) return {};
    return {static_cast<int>(a), static_cast<int>(b - a)};
}

}  // namespace filter
