#include "view/viewport.h"

#include <algorithm>
#include <cstdint>

#include "sim/world.h"

viewport::viewport(int ww, int wh) : winw(std::max(ww, 0)), winh(std::max(wh, 0)) {
    constexpr std::int64_t W = world::width, H = world::height;
    // Whole-number arithmetic, so that the side the window sets is exactly its
    // own and an area sized for some scale gives that area back.
    if (std::int64_t{winw} * H <= std::int64_t{winh} * W) {  // the width sets the scale
        w = winw;
        h = static_cast<int>((2 * H * winw + W) / (2 * W));  // H * winw / W, halves up
        scale = static_cast<double>(winw) / W;
    } else {
        h = winh;
        w = static_cast<int>((2 * W * winh + H) / (2 * H));
        scale = static_cast<double>(winh) / H;
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
    // Bars of odd width: the extra px goes right or below.
    x = (winw - w) / 2;
    y = (winh - h) / 2;
}
