// What the program learns of the display its window opens on (the facts
// view/placement.h's place() sizes the window from), asked of the system: on
// X11 of the X server (Xft.dpi from the resource database, _NET_WORKAREA, the
// window manager's frame extents), on Windows of the system (the monitor's DPI,
// its work area, the frame at that DPI). Each system has its own file.
#pragma once

#include <SDL.h>

#include "view/placement.h"

/// The display window w is on, or will open on while it is still hidden. What
/// cannot be learnt keeps monitor's defaults (scale 1, no frame); a usable area
/// that cannot be learnt is the whole display as SDL reports it.
monitor displayof(SDL_Window* w);
