// What SDL alone tells of a window's display, for the video drivers that have
// no way of their own in display/display*.cpp.
#pragma once

#include <SDL.h>

#include "view/placement.h"

/// The display window w is on: its usable area as SDL reports it (the whole
/// display where SDL knows no panels), scale 1 and no frame.
monitor plaindisplay(SDL_Window* w);

/// The whole display window w is on, desktop px; {0, 0, 0, 0} when SDL cannot
/// tell.
SDL_Rect displaybounds(SDL_Window* w);
