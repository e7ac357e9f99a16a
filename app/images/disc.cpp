#include "images/disc.h"

#include <cmath>
#include <cstddef>

namespace {
constexpr int size = 16;  ///< px, both ways
}  // namespace

image disc() {
    image img;
    img.w = size;
    img.h = size;
    img.rgba.resize(std::size_t{size} * size * 4);
    const double r = size / 2.0;  // rim radius, px
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Distance of the pixel's centre from the disc's centre, 0 .. 1 at the rim.
            const double dx = (x + 0.5 - r) / r;
            const double dy = (y + 0.5 - r) / r;
            const double q = 1.0 - (dx * dx + dy * dy);  // 1 at the centre, 0 at the rim
            const double a = q > 0 ? q * q : 0.0;        // smooth fall to 0 at the rim
            std::uint8_t* px = &img.rgba[(std::size_t(y) * size + std::size_t(x)) * 4];
            px[0] = px[1] = px[2] = 255;
            px[3] = static_cast<std::uint8_t>(std::lround(a * 255.0));
        }
    }
    return img;
}
