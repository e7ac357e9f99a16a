#include "web/pagecanvas.h"

#include <emscripten.h>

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

pagecanvas* pagecanvas::shown_ = nullptr;

pagecanvas::pagecanvas()
    : canvas(world::width, world::height),
      rgba_(static_cast<std::size_t>(world::width) * world::height * 4) {
    shown_ = this;
    sizepage(world::width, world::height);
    present();  // black, before the first frame
}

pagecanvas::~pagecanvas() {
    if (shown_ == this) shown_ = nullptr;
}

void pagecanvas::present() {
    settle();
    const changedrows& changed = takechanged();
    const auto w = static_cast<std::size_t>(width());
    if (whole_) {
        whole_ = false;
        for (int y = 0; y < height(); ++y) {
            torgba(pixels() + static_cast<std::size_t>(y) * pitch(), w,
                   rgba_.data() + static_cast<std::size_t>(y) * w * 4);
        }
        showrows(rgba_.data(), 0, height());
        return;
    }
    // The changed columns of each changed row into the page's copy; then the
    // rows on the page, each stretch of changed rows in one call. A call costs
    // Chromium no more than a few rows do (bench/README.md), so unchanged rows
    // are not sent along to spare one.
    int first = -1, last = -1;  // rows [first, last) not shown yet
    for (const changedrows::row& r : changed.rows) {
        const std::uint32_t* from = pixels() + static_cast<std::size_t>(r.y) * pitch();
        std::uint8_t* to = rgba_.data() + static_cast<std::size_t>(r.y) * w * 4;
        changed.columns(r.runs, [&](int x0, int x1) {
            torgba(from + x0, static_cast<std::size_t>(x1 - x0),
                   to + static_cast<std::size_t>(x0) * 4);
        });
        if (r.y != last) {
            if (first >= 0) showrows(rgba_.data(), first, last - first);
            first = r.y;
        }
        last = r.y + 1;
    }
    if (first >= 0) showrows(rgba_.data(), first, last - first);
}
