#include "web/play.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <utility>

#include "loop/game.h"
#include "web/page.h"

namespace {

game* playing = nullptr;
std::function<void()> whenended;

/// Tells the page that the run is over.
EM_JS(void, sayended, (), { Module["driftwellEnded"](); });

/// One display callback, answering the beat at `beat` (ms, performance.now()'s
/// clock): a frame when one is due; false ends the callbacks.
EM_BOOL onframe(double beat, void*) {
    if (playing->poll(page::msof(beat)) != game::tick::ended) return EM_TRUE;
    if (whenended) whenended();
    sayended();
    return EM_FALSE;
}

}  // namespace

void play(game& g, std::function<void()> ended) {
    playing = &g;
    whenended = std::move(ended);
    emscripten_request_animation_frame_loop(onframe, nullptr);
}
