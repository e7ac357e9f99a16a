// Reading an image through the canvas's filters: the texels a pixel mixes, and
// what a row of pixels adds to the target or paints over it.
#pragma once

#include <cstdint>
#include <vector>

/// An image as the canvas keeps it: straight (not premultiplied) RGBA.
struct picture {
    int w = 0, h = 0;                ///< px
    std::vector<std::uint8_t> rgba;  ///< w * h * 4 bytes, rows top to bottom
};

/// What linear filtering mixes for a pixel along one axis: texels a and b
/// (clamped to the image) and the weight w / 256 of b.
struct tap {
    int a = 0, b = 0, w = 0;
};
/// The tap for a filter::linear coordinate v on an axis of n texels.
tap tapof(std::int32_t v, int n);

/// The colour and alpha (0..255 each) every texel is multiplied by.
struct tint {
    int r = 255, g = 255, b = 255, a = 255;
};

/// One row of `n` pixels at taps xs (one per pixel) and y: each pixel's
/// additive contribution, 0x00RRGGBB, each channel the filtered colour times
/// the tint, times the filtered alpha times the tint's alpha.
void addrow(const picture& p, const tap* xs, int n, tap y, tint t, std::uint32_t* out);

/// The same row in mask mode: where the filtered alpha is at least 128 (0.5) the
/// pixel of dst becomes the filtered colour times the tint, opaque; elsewhere
/// it is left alone.
void maskrow(const picture& p, const tap* xs, int n, tap y, tint t, std::uint32_t* dst);
