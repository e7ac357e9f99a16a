#include "view/pointer.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "sim/world.h"

namespace {

/// floor((2 * (p - start) + 1) * n / (2 * size)): the centre of px p, from
/// `size` px starting at `start` to n px.
int under(int p, int start, int size, int n) {
    const std::int64_t num = (2 * (std::int64_t{p} - start) + 1) * n;
    const std::int64_t den = 2 * std::int64_t{size};
    const std::int64_t q = num / den - (num % den < 0 ? 1 : 0);  // floor, not towards 0
    // Beyond int only for far-off px over an area of a few px (a minimised window).
    return static_cast<int>(std::clamp<std::int64_t>(q, INT_MIN, INT_MAX));
}

}  // namespace

int worldx(const viewport& v, int wx) {
    return under(wx, v.x, v.w, world::width);
}

int worldy(const viewport& v, int wy) {
    return under(wy, v.y, v.h, world::height);
}
