/*
 * Walks the rows through settle, which skips those with no stale runs.
 */
#include "canvas/clearing.h"

#include <cstddef>

void clearpending(changes& marks, std::uint32_t* px, int pitch, int w) {
    marks.settle([&](int y, std::uint64_t runs) {
        blacken(px + static_cast<std::size_t>(y) * pitch, runs, marks.chunk(), w);
    });
}
