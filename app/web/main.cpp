// Driftwell in a web page. The page's script (page.js) fetches the sprite and
// starts the run with driftwell_start(); from then on the display's callbacks
// run the frames, and the script hands over input through page.cpp. Escape
// ends the run: the callbacks stop and the page says so.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "game.h"
#include "page.h"
#include "sprite.h"

namespace {

std::unique_ptr<page> thepage;
std::unique_ptr<game> thegame;

/// Tells the page that the run is over.
EM_JS(void, ended, (), { Module["driftwellEnded"](); });

/// One display callback, answering the beat at `beat` (ms, performance.now()'s
/// clock): a frame when one is due; false ends the callbacks.
EM_BOOL onframe(double beat, void*) {
    if (thegame->poll(page::msof(beat)) != game::tick::ended) return EM_TRUE;
    ended();
    return EM_FALSE;
}

}  // namespace

extern "C" {

/// Starts the run with the sprite file's bytes as fetched (status: the HTTP
/// status, 0 when nothing came back). Once only.
EMSCRIPTEN_KEEPALIVE void driftwell_start(const std::uint8_t* bytes, int n, int status) {
    if (thegame) return;
    std::optional<image> img = fetchedsprite(bytes, n, status);
    thepage = std::make_unique<page>();
    thepage->present();  // black, before the first frame
    thegame = std::make_unique<game>(*thepage, std::move(img));
    emscripten_request_animation_frame_loop(onframe, nullptr);
}
}
