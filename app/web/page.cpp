#include "web/page.h"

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
    c_.settle();
    const changedrows& changed = c_.takechanged();
    const auto w = static_cast<std::size_t>(c_.width());
    // The changed columns of each changed row into the page's copy; then the
    // rows on the page, each stretch of changed rows in one call. A call costs
    // Chromium no more than a few rows do (bench/README.md), so unchanged rows
    // are not sent along to spare one.
    int first = -1, last = -1;  // rows [first, last) not shown yet
    for (const changedrows::row& r : changed.rows) {
        const std::uint32_t* from = c_.pixels() + static_cast<std::size_t>(r.y) * c_.pitch();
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
