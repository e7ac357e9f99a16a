// The 8 x 16 bitmap font for characters 32..127, compiled in.
#pragma once

#include <cstdint>

namespace font {
constexpr int cellw = 8;   ///< glyph width, px
constexpr int cellh = 16;  ///< glyph height, px
constexpr int first = 32;
constexpr int last = 127;

/// 16 rows of the glyph for c, top row first; bit 7 is the leftmost pixel.
/// nullptr when c is outside first..last.
const std::uint8_t* glyph(int c);
}  // namespace font
