#include "canvas/clearing.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

void blacken(std::uint32_t* row, std::uint64_t runs, int chunk, int w) {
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

void clearpending(changes& marks, std::uint32_t* px, int pitch, int w) {
    marks.settle([&](int y, std::uint64_t runs) {
        blacken(px + static_cast<std::size_t>(y) * pitch, runs, marks.chunk(), w);
    });
}
