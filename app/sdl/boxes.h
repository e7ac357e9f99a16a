// The rectangles the canvas back end asks SDL to show for a frame, shaped from
// what changed on the canvas as the X server copies them best. Each rectangle
// costs the server as much as some 1000 more pixels (bench/README.md has the
// figures), so changes a few rows or columns apart go as one; and a band that
// changed over most of the width goes as whole rows, which the server copies
// out of shared memory by a faster path of its own than parts of rows.
#pragma once

#include <vector>

#include "canvas/changes.h"

namespace boxes {

/// Columns [x0, x1) and rows [y0, y1) of the drawing area, px.
struct box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const box&) const = default;
};

/// Rows are grouped in bands of this many; a box spans a band's changed rows.
constexpr int bandrows = 8;

/// How far boxes reach over what did not change, for a window that shows the
/// drawing area at some scale.
struct reach {
    /// A box takes in up to this many unchanged rows, or columns (px of the
    /// drawing area), rather than split in two.
    int mergegap = 4;
    int mergecolumns = 96;
    /// A band whose changed columns come to this share of the width or more
    /// (per cent) goes as whole rows.
    int wholerows = 60;
    bool operator==(const reach&) const = default;
};

/// Pixel for pixel: what the X server copies best (bench/README.md).
constexpr reach unscaled{};

/// For a window showing each px of the drawing area as `area` window px (the
/// scale squared): every unchanged px sent along costs that many px to scale
/// and to copy, where a box more costs the same at any scale, so boxes reach
/// over that much less; and whole rows, which spare the server some of its
/// copying but none of the scaling, go only where nearly all the width
/// changed. An area of 1 or less gives `unscaled`.
reach scaled(double area);

/// Boxes that together cover every changed column of every changed row, top
/// to bottom, none overlapping, all inside the drawing area.
std::vector<box> of(const changedrows& changed, const reach& r = unscaled);

}  // namespace boxes
