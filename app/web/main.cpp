// Driftwell in a web page. The page's script (page.js) fetches the sprite and
// starts the run with driftwell_start(); from then on the display's callbacks
// run the frames (play.h), and the script hands over input through page.cpp.
// Escape ends the run: the callbacks stop and the page says so.
#include <emscripten.h>

#include <cstdint>
#include <memory>

#include "loop/game.h"
#include "web/page.h"
#include "web/pagecanvas.h"
#include "web/play.h"
#include "web/sprite.h"

namespace {
std::unique_ptr<pagecanvas> thecanvas;  ///< the screen: the page's <canvas>
std::unique_ptr<page> thepage;          ///< the devices: the page's input and clock
std::unique_ptr<game> thegame;
}  // namespace

/// Starts the run with the sprite file's bytes as fetched (status: the HTTP
/// status, 0 when nothing came back). Once only.
extern "C" EMSCRIPTEN_KEEPALIVE void driftwell_start(const std::uint8_t* bytes, int n, int status) {
    if (thegame) return;
    thecanvas = std::make_unique<pagecanvas>();
    thepage = std::make_unique<page>();
    thegame = std::make_unique<game>(*thecanvas, *thepage, fetchedsprite(bytes, n, status));
    play(*thegame);
}
