#include "page.h"

#include <emscripten.h>

#include "rgba.h"
#include "world.h"

namespace {
/// Puts `rows` rows of R G B A pixels at `px` (the module's memory) on the page's
/// <canvas>, from row `first` down.
EM_JS(void, showrows, (const std::uint8_t* px, int first, int rows),
      { Module["driftwellShow"](px, first, rows); });
/// Sizes the page's <canvas>, px.
EM_JS(void, sizepage, (int w, int h), { Module["driftwellSize"](w, h); });
}  // namespace

page::page()
    : c_(world::width, world::height),
      rgba_(static_cast<std::size_t>(world::width) * world::height * 4) {
    sizepage(world::width, world::height);
}

void page::present() {
    const auto w = static_cast<std::size_t>(c_.width());
    for (const canvas::band& b : c_.takechanged()) {
        for (int y = b.first; y < b.last; ++y) {
            torgba(c_.pixels() + static_cast<std::size_t>(y) * c_.pitch(), w,
                   rgba_.data() + static_cast<std::size_t>(y) * w * 4);
        }
        showrows(rgba_.data() + static_cast<std::size_t>(b.first) * w * 4, b.first,
                 b.last - b.first);
    }
}

std::uint32_t page::millisecs() {
    // performance.now(): ms since the page was opened; wraps like any other clock.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(emscripten_get_now()));
}
