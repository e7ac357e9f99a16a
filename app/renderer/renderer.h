// The drawing back end over SDL's 2D renderer, for machines with a GPU.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/screen.h"

/// A screen drawing with `ren` into its w x h window. Takes `ren` over (it is
/// destroyed with the screen, also on failure); nullptr with `error` set when
/// the font texture cannot be made.
std::unique_ptr<screen> rendererscreen(SDL_Renderer* ren, int w, int h, std::string& error);
