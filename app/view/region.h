// A rectangle of pixels, as half-open ranges of columns and rows. Whose pixels
// (world or window) is said wherever one is taken or given.
#pragma once

struct region {
    int x0 = 0, y0 = 0;  ///< the first column and row in it
    int x1 = 0, y1 = 0;  ///< the first column and row past it

    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    bool operator==(const region&) const = default;
};
