#include "web/page.h"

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

page* page::shown_ = nullptr;

page::page()
    : c_(world::width, world::height),
      rgba_(static_cast<std::size_t>(world::width) * world::height * 4) {
    sizepage(world::width, world::height);
    present();  // black, before the first frame
    shown_ = this;
}

page::~page() {
    if (shown_ == this) shown_ = nullptr;
}

void page::present() {
    const auto w = static_cast<std::size_t>(c_.width());
    // The changed boxes into the page's copy; then the rows they lie on, each
    // stretch of rows once (boxes side by side share rows).
    int first = 0, last = 0;  // rows not shown yet
    for (const canvas::box& b : c_.takechanged()) {
        for (int y = b.y0; y < b.y1; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * w + static_cast<std::size_t>(b.x0);
            torgba(c_.pixels() + static_cast<std::size_t>(y) * c_.pitch() + b.x0,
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

std::uint32_t page::millisecs() {
    // performance.now(): ms since the page was opened; wraps like any other clock.
    return msof(emscripten_get_now());
}

// What the page's script hands over, for the page on show (nothing before one is).
extern "C" {

/// A key pressed or released: its Windows virtual-key code.
EMSCRIPTEN_KEEPALIVE void driftwell_key(int code, int down, int repeat) {
    if (page* p = page::shown()) p->events().key(code, down != 0, repeat != 0);
}

/// A button pressed or released: 1 left, 2 right, 3 middle.
EMSCRIPTEN_KEEPALIVE void driftwell_button(int b, int down) {
    if (page* p = page::shown()) p->events().button(b, down != 0);
}

/// The pointer, in drawing-area px (negative or beyond the area while captured).
EMSCRIPTEN_KEEPALIVE void driftwell_motion(int x, int y) {
    if (page* p = page::shown()) p->events().motion(x, y);
}

/// The page lost or regained the focus: every key and button is released.
EMSCRIPTEN_KEEPALIVE void driftwell_focus() {
    if (page* p = page::shown()) p->events().focus();
}
}
