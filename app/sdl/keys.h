// SDL's keys and buttons as Driftwell names them.
#pragma once

#include <SDL.h>

/// The Windows virtual-key code of the key at scancode s, by key position; 0
/// for keys Driftwell has no code for.
int vkey(SDL_Scancode s);

/// Driftwell's button number for an SDL button (1 left, 2 right, 3 middle); 0
/// for others.
int buttonof(Uint8 b);
