// Clearing the canvas without touching every pixel at once. cls() only marks
// what was drawn on since the last clear as left to clear (changes.h). A run is
// made black when drawing next touches it, so that clearing and drawing over
// the same pixels bring them into the caches once instead of twice; whatever
// no drawing touched is made black when the canvas is settled, before its
// pixels are shown or read.
#pragma once

#include <cstdint>

#include "canvas/changes.h"

/// Makes runs `runs` of one row black (0xFF000000): `row` its first pixel,
/// `chunk` px a run, `w` px wide (the last run is clipped there).
void blacken(std::uint32_t* row, std::uint64_t runs, int chunk, int w);

/// Makes black all that `marks` has left to clear in pixels px (`pitch` px from
/// one row to the next, `w` px wide); none is left to clear after.
void clearpending(changes& marks, std::uint32_t* px, int pitch, int w);
