// How the canvas reads texels and mixes colours: the fixed-point arithmetic of
// Mesa's llvmpipe for 8-bit textures and an 8-bit frame buffer, as measured
// through the SDL renderer back end, so that both back ends draw the same
// picture where the only OpenGL is llvmpipe.
//
// - Where a pixel samples: its centre, at d px from the quad's starting edge,
//   is s = d / size of the way across; the texel coordinate s * n - 0.5 is held
//   in 1/256 of a texel, rounded to nearest (ties to even).
// - Linear filtering mixes the two texels on either side with an 8-bit weight,
//   across first, rounding to 8 bits, then down.
// - Colour and alpha modulation and the blend's source x alpha are products of
//   two 0..255 values, rounded: round(a * b / 255).
// - A quad covers the pixels whose centres lie inside it once its edges are
//   snapped to the nearest 1/256 px: a centre on its left or bottom edge is in,
//   on its right or top edge out. (Texel coordinates come from the edges as
//   given, not snapped.)
#pragma once

#include <cstdint>

namespace filter {

/// a and b mixed with weight w / 256 of b (w 0..255), rounded.
constexpr int lerp(int a, int b, int w) {
    return (a * (256 - w) + b * w + 128) >> 8;
}

/// a * b / 255 rounded to nearest, for a and b in 0..255.
constexpr int mul(int a, int b) {
    const int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

/// The texel coordinate, in 1/256 texel and less half a texel, that linear
/// filtering reads at d px from the starting edge of a quad `size` px across
/// drawing `n` texels (mirrored: from the far end). Its high bits are the left
/// texel, its low 8 bits the weight of the right one.
std::int32_t linear(float d, float size, int n, bool mirror);

/// The texel (0..n-1) that nearest filtering reads at d px into the quad: the
/// texel coordinate s * n, held in 1/256 texel (rounded to nearest), then
/// truncated.
int nearest(float d, float size, int n, bool mirror);

/// The pixels a quad from lo to hi covers along x: centres c + 0.5 with
/// lo <= c + 0.5 < hi, the edges snapped to 1/256 px; first is the first such
/// pixel, count how many. Nothing for NaN; edges far outside any drawing area
/// are held at 2^24 px.
struct run {
    int first = 0;
    int count = 0;
};
run columns(float lo, float hi);
/// The same along y, where the top edge is out and the bottom edge in:
/// lo < c + 0.5 <= hi, snapped likewise.
run rows(float lo, float hi);

}  // namespace filter
