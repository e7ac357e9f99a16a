#include "web/view.h"

#include <emscripten.h>

#include <algorithm>

#include "sim/world.h"
#include "web/rgba.h"

namespace {
/// Puts rows [first, first + rows) of the whole drawing area's R G B A pixels,
/// at `px` in the module's memory, on the page's <canvas>.
EM_JS(void, showrows, (const std::uint8_t* px, int first, int rows),
      { Module["driftwellShow"](px, first, rows); });
/// Sizes the page's <canvas>, px.
EM_JS(void, sizepage, (int w, int h), { Module["driftwellSize"](w, h); });
}  // namespace

view::view()
    : canvas(world::width, world::height),
      rgba_(static_cast<std::size_t>(world::width) * world::height * 4) {
    sizepage(world::width, world::height);
    present();  // black, before the first frame
}

void view::present() {
    const auto w = static_cast<std::size_t>(width());
    // The changed boxes into the page's copy; then the rows they lie on, each
    // stretch of rows once (boxes side by side share rows).
    int first = 0, last = 0;  // rows not shown yet
    for (const canvas::box& b : takechanged()) {
        for (int y = b.y0; y < b.y1; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * w + static_cast<std::size_t>(b.x0);
            torgba(pixels() + static_cast<std::size_t>(y) * pitch() + b.x0,
                   static_cast<std::size_t>(b.x1 - b.x0), rgba_.data() + at * 4);
        }
        if (b.y0 > last) {
            if (last > first) showrows(rgba_.data(), first, last - first);
            first = b.y0;
        }
        last = std::max(last, b.y1);
    }
    if (last > first) showrows(rgba_.data(), first, last - first);
}
