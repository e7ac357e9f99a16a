// Where the world's area sits in a window of any size: as large as fits whole,
// keeping its shape, centred, with black bars where it leaves room on two
// sides. A window of exactly the world's size (sim/world.h) shows it at scale 1
// with no bars, pixel for pixel, and so does any window a whole number of
// times as large.
#pragma once

#include "view/region.h"

/// The world's area placed in a window of winw x winh px. World column k shows
/// in window columns [x + k * w / W, x + (k + 1) * w / W) and world row j in
/// window rows [y + j * h / H, y + (j + 1) * h / H), W x H being the world's
/// size: the scale across is exactly w / W and down exactly h / H. One of them
/// equals `scale`, the other differs from it by the rounding of the area's size
/// to whole px (under half a px over the whole area), so nothing is cut off.
struct viewport {
    /// The largest area that fits a winw x winh px window, centred.
    /// scale = min(winw / W, winh / H); the side that sets it is the window's
    /// own, the other is `scale` times the world's, rounded to the nearest px
    /// (halves up). The area is at least 1 x 1 px, so a window of no size
    /// (minimised) still has a map; it then overhangs the window, which whoever
    /// draws clips to. Sizes below 0 count as 0.
    viewport(int winw, int winh);

    int winw, winh;  ///< the window, px
    int x, y;        ///< the area's top-left in the window, window px
    int w, h;        ///< the area's size, window px
    double scale;    ///< window px per world px; 0 for a window of no size

    /// The area in window px.
    region area() const { return {x, y, x + w, y + h}; }
    bool operator==(const viewport&) const = default;
};
