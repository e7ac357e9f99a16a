// Asking the X server what it offers for OpenGL, over a connection of our own,
// before any OpenGL is loaded (X11 only).
#pragma once

#include <optional>

#include "sdl/software.h"

/// The signs of the X server DISPLAY names, and of the environment; nothing
/// when no server answers there. Costs a connection and two round trips.
std::optional<glsigns> xsigns();
