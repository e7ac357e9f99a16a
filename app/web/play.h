// Running the frame loop on a page: the display's callbacks ask the game for a
// frame at each beat until Escape ends the run.
#pragma once

#include <functional>

class game;

/// Runs g from the display's callbacks from now on, one frame when one is due
/// (game::poll()), until Escape ends the run: then `ended` is called, the
/// callbacks stop and the page says that Driftwell has ended. g must outlive the
/// run.
void play(game& g, std::function<void()> ended = {});
