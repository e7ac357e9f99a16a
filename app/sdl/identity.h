// Driftwell's windows as the desktop knows them: their class and their icon.
#pragma once

#include <SDL.h>

/// Gives the program's windows the class `appid` (WM_CLASS on X11, the app id on
/// Wayland), so that desktops match them to the .desktop entry. Call it before
/// SDL starts its video; a class already set in the environment wins.
void nameapp();

/// Gives `win` the icon, drawn at 64 x 64 pixels.
void seticon(SDL_Window* win);
