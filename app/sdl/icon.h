// Driftwell as the desktop knows it: its id, its window class and its icon,
// a heap of soft blue drops on a dark tile in the look of the particles.
#pragma once

#include <SDL.h>

#include <string>

#include "image.h"

/// The id desktops know Driftwell by. Its .desktop entry, icon and AppStream
/// metadata are named after it, and its windows carry it as their class.
inline constexpr const char* appid = "org.driftwell.Driftwell";

/// The icon as an SVG document: the scalable icon installed for desktops.
std::string iconsvg();

/// The same icon drawn at size x size pixels (RGBA, straight alpha), as an
/// SVG renderer draws iconsvg() at that size.
image iconimage(int size);

/// Gives the program's windows the class `appid` (WM_CLASS on X11, the app id on
/// Wayland), so that desktops match them to the .desktop entry. Call it before
/// SDL starts its video; a class already set in the environment wins.
void nameapp();

/// Gives `win` the icon, drawn at 64 x 64 pixels.
void seticon(SDL_Window* win);
