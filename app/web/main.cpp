// Driftwell in a web page. The page's script (page.js) fetches the sprite and
// starts the run with driftwell_start(); from then on the display's callbacks
// run the frames, and the script hands over input with the other functions
// here. Escape ends the run: the callbacks stop and the page says so.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "bmp.h"
#include "game.h"
#include "page.h"

namespace {

constexpr const char* spritefile = "blob.bmp";  ///< beside the page

std::unique_ptr<page> thepage;
std::unique_ptr<game> thegame;

/// Tells the page that the run is over.
EM_JS(void, ended, (), { Module["driftwellEnded"](); });

/// The sprite from the bytes the page fetched (HTTP status `status`), or nothing
/// with one line on the console that says why the built-in disc stands in.
std::optional<image> sprite(const std::uint8_t* bytes, int n, int status) {
    std::string why;
    std::optional<image> img;
    if (status == 200 && n > 0 && !bytes) {
        why = "too large to hold";
    } else if (status == 200) {
        img = decodebmp(std::span(bytes, bytes ? static_cast<std::size_t>(n) : 0), &why);
    } else if (status == 404 || status == 410) {
        why = "missing (HTTP " + std::to_string(status) + ")";
    } else if (status == 0) {
        why = "cannot be fetched";
    } else {
        why = "cannot be fetched (HTTP " + std::to_string(status) + ")";
    }
    if (!img) {
        std::fprintf(stderr, "driftwell: %s: %s; drawing a plain disc instead\n", spritefile,
                     why.c_str());
    }
    return img;
}

/// One display callback: a frame when one is due; false ends the callbacks.
EM_BOOL onframe(double, void*) {
    if (thegame->poll() != game::tick::ended) return EM_TRUE;
    ended();
    return EM_FALSE;
}

}  // namespace

extern "C" {

/// Starts the run with the sprite file's bytes as fetched (status: the HTTP
/// status, 0 when nothing came back). Once only.
EMSCRIPTEN_KEEPALIVE void driftwell_start(const std::uint8_t* bytes, int n, int status) {
    if (thegame) return;
    std::optional<image> img = sprite(bytes, n, status);
    thepage = std::make_unique<page>();
    thepage->present();  // black, before the first frame
    thegame = std::make_unique<game>(*thepage, std::move(img));
    emscripten_request_animation_frame_loop(onframe, nullptr);
}

/// A key pressed or released: its Windows virtual-key code.
EMSCRIPTEN_KEEPALIVE void driftwell_key(int code, int down, int repeat) {
    if (thepage) thepage->events().key(code, down != 0, repeat != 0);
}

/// A button pressed or released: 1 left, 2 right, 3 middle.
EMSCRIPTEN_KEEPALIVE void driftwell_button(int b, int down) {
    if (thepage) thepage->events().button(b, down != 0);
}

/// The pointer, in drawing-area px (negative or beyond the area while captured).
EMSCRIPTEN_KEEPALIVE void driftwell_motion(int x, int y) {
    if (thepage) thepage->events().motion(x, y);
}

/// The page lost or regained the focus: every key and button is released.
EMSCRIPTEN_KEEPALIVE void driftwell_focus() {
    if (thepage) thepage->events().focus();
}
}
