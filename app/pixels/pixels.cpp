/*
 * Brings callers' coordinates, colours and alpha into fixed integer ranges, and checks an image's
 * size against its bytes.
 */
#include "pixels/pixels.h"

#include <algorithm>
#include <cmath>

namespace pixels {

bool pixelof(float c, int& p) {
    constexpr float reach = 16384;  ///< px beyond the area's origin that still count
    if (std::isnan(c)) return false;
    // Clamped before the cast, as converting a float outside int's range is undefined; 2.5 gives 3
    // and -0.5 gives 0.
    p = static_cast<int>(std::floor(std::clamp(c, -reach, reach) + 0.5f));
    return true;
}

bool loadable(const image& img) {
    return img.w > 0 && img.h > 0 && img.w <= mostside && img.h <= mostside &&
           img.rgba.size() == static_cast<std::size_t>(img.w) * img.h * 4;
}

std::uint8_t byteof(float a) {
    // Negated so that NaN ends here too.
    if (!(a > 0)) return 0;
    if (a >= 1) return 255;
    // 0.5 gives 127.5, rounded to 128: just enough for mask mode to draw.
    return static_cast<std::uint8_t>(std::lround(a * 255));
}

void state::setcolor(int red, int green, int blue) {
    r = static_cast<std::uint8_t>(std::clamp(red, 0, 255));
    g = static_cast<std::uint8_t>(std::clamp(green, 0, 255));
    b = static_cast<std::uint8_t>(std::clamp(blue, 0, 255));
}

void state::setalpha(float a) {
    alpha = byteof(a);
}

}  // namespace pixels
