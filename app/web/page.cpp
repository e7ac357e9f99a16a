#include "page.h"

#include <emscripten.h>

#include "rgba.h"
#include "world.h"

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
    for (const canvas::band& b : c_.takechanged()) {
        for (int y = b.first; y < b.last; ++y) {
            torgba(c_.pixels() + static_cast<std::size_t>(y) * c_.pitch(), w,
                   rgba_.data() + static_cast<std::size_t>(y) * w * 4);
        }
        showrows(rgba_.data(), b.first, b.last - b.first);
    }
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
