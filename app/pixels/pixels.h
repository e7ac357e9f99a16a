// The pixel rules every drawing back end follows, so that they all light the
// same pixels: which images they take, which pixel a coordinate means, which
// pixels a line lights, how alpha becomes a byte and where mask mode cuts it,
// and the drawing state.
//
// The pixel meant by coordinate c is floor(c + 0.5): the caller's coordinates
// are taken at pixel centres. A 1-px line lights the pixels a Direct3D or
// OpenGL rasteriser lights for it (the diamond-exit rule): from its start pixel
// up to, but not including, its end pixel, one pixel per step along the longer
// axis; a line of zero length lights nothing. (That is why the streak drawing
// plots its end pixel as well: with additive blending that pixel is counted
// once, like every other.)
#pragma once

#include <cstdint>
#include <cstdlib>

#include "images/image.h"
#include "platform/screen.h"

namespace pixels {

/// The longest side an image may have, px; beyond any texture limit.
constexpr int mostside = 16384;

/// Whether a back end takes img: 1..mostside px a side, and w * h * 4 bytes.
bool loadable(const image& img);

/// The pixel meant by coordinate c, px. Far-off coordinates are held at 16384 px
/// beyond the origin so that integer steps stay small; false for NaN.
bool pixelof(float c, int& p);

/// 0..1 to 0..255, rounded; values outside held at the ends, NaN as 0.
std::uint8_t byteof(float a);

/// Mask mode keeps a texel, opaque, where its alpha is at least 0.5 (128 of
/// 255) and drops it elsewhere.
constexpr std::uint8_t cut(std::uint8_t a) {
    return a >= 128 ? 255 : 0;
}

/// Calls lit(x, y) for each pixel of the line from pixel (ax, ay) up to pixel
/// (bx, by), which is left out (Bresenham). Nothing for a line of zero length.
template <class F>
void line(int ax, int ay, int bx, int by, F&& lit) {
    const int dx = std::abs(bx - ax), sx = ax < bx ? 1 : -1;
    const int dy = -std::abs(by - ay), sy = ay < by ? 1 : -1;
    int err = dx + dy;
    while (ax != bx || ay != by) {
        lit(ax, ay);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            ax += sx;
        }
        if (e2 <= dx) {
            err += dx;
            ay += sy;
        }
    }
}

/// The drawing state as every back end keeps it: set by the screen's setters,
/// read by each drawing call. Starts as a new window's: mask mode, white,
/// alpha 1, scale 1.
struct state {
    blend mode = blend::mask;
    std::uint8_t r = 255, g = 255, b = 255;  ///< colour, 0..255
    std::uint8_t alpha = 255;                ///< alpha as a byte
    float sx = 1, sy = 1;                    ///< scale

    void setcolor(int red, int green, int blue);  ///< each held to 0..255
    void setalpha(float a);                       ///< 0..1

    /// False when nothing is drawn at all: mask mode below alpha 0.5 (a byte
    /// below 128, where cut() drops a texel too).
    bool draws() const { return mode == blend::add || alpha >= 128; }
    /// The alpha a texel or pen is multiplied by: the alpha in additive mode; in
    /// mask mode texels are already cut to 0 or 255 and drawn as they are.
    std::uint8_t modalpha() const { return mode == blend::add ? alpha : 255; }
};

}  // namespace pixels
