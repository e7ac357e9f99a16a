// An image in memory: RGBA, 8 bits a channel, rows top to bottom.
#pragma once

#include <cstdint>
#include <vector>

struct image {
    int w = 0;                       ///< width, px
    int h = 0;                       ///< height, px
    std::vector<std::uint8_t> rgba;  ///< w * h * 4 bytes, row 0 at the top
};
