// Whether a window manager looks after the program's windows.
#pragma once

#include <SDL.h>

/// False only where nothing manages window w: an X server with no window
/// manager running (no EWMH check window), where a request to go fullscreen
/// goes unanswered and the program must size and place the window itself.
bool managed(SDL_Window* w);
