#include "web/page.h"

#include <emscripten.h>

#include "web/pagecanvas.h"

page* page::shown_ = nullptr;

page::page() {
    shown_ = this;
}

page::~page() {
    if (shown_ == this) shown_ = nullptr;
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

/// The page's <canvas> lost its pixels: the next frame puts the whole area.
EMSCRIPTEN_KEEPALIVE void driftwell_repaint() {
    if (pagecanvas* c = pagecanvas::shown()) c->repaint();
}
}
