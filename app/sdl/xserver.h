// Asking the X server what it offers for OpenGL, over a connection of our own,
// before any OpenGL is loaded (X11 only).
#pragma once

#include <optional>
#include <string>

#include "sdl/software.h"

/// The signs of the X server `display` names (DISPLAY's value), glsigns::steered
/// left false; nothing when no server answers there. Costs a connection and two
/// round trips.
std::optional<glsigns> xsigns(const std::string& display);
