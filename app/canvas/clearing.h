// Clearing the canvas without touching every pixel at once. cls() only marks
// what was drawn on since the last clear as left to clear (changes.h). A run is
// made black when drawing next touches it, so that clearing and drawing over
// the same pixels bring them into the caches once instead of twice; whatever
// no drawing touched is made black when the canvas is settled, before its
// pixels are shown or read.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "canvas/changes.h"

/// Makes runs `runs` of one row black (0xFF000000): `row` its first pixel,
/// `chunk` px a run, `w` px wide (the last run is clipped there). Inline: the
/// drawing calls it for each row it clears, thousands of times a frame.
inline void blacken(std::uint32_t* row, std::uint64_t runs, int chunk, int w) {
    // Four pixels a store.
    static constexpr std::uint32_t black = 0xff000000u;
    static constexpr std::uint32_t four[4] = {black, black, black, black};
    eachrun(runs, [&](int first, int n) {
        std::uint32_t* p = row + first * chunk;
        std::uint32_t* const end = row + std::min((first + n) * chunk, w);
        for (; end - p >= 4; p += 4) std::memcpy(p, four, sizeof four);
        for (; p < end; ++p) *p = black;
    });
}

/// Makes black all that `marks` has left to clear in pixels px (`pitch` px from
/// one row to the next, `w` px wide); none is left to clear after.
void clearpending(changes& marks, std::uint32_t* px, int pitch, int w);
