// Driftwell's window on a Wayland compositor that draws window frames itself:
// a client of its own (wayland/room.h) showing the CPU canvas in shared-memory
// buffers at the output's scale, with no XWayland and no OpenGL loaded.
#pragma once

#include <optional>

#include "sdl/sdl.h"

/// Opens the window as a Wayland client where choosewindowing() (sdl/choice.h)
/// says so for this environment and compositor, cleared to black and shown.
/// Nothing where the window is SDL's to open, or where the Wayland window
/// could not be opened after all (one line on stderr says why): the caller
/// then calls opensdl(), which this has told the video driver to use where
/// the choice names one (X11 where a compositor draws no frames, or where the
/// Wayland window failed and an X server is there).
std::optional<opened> openwayland(const char* title, int w, int h);
