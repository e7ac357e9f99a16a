// The drawing back end over SDL's 2D renderer, for machines with a GPU.
//
// A window of exactly the drawing area's size is drawn in directly. One of any
// other size shows the area scaled to fit (view/viewport.h), centred, with
// black bars: the frame is drawn into a texture of the area's size, which
// present() copies scaled on the GPU, each area px a block at whole scales
// (nearest), filtered bilinearly at others (the GPU's own filter; the canvas's
// coverage filter, scaler/stretch.h, would take a shader SDL's renderer does
// not offer).
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/screen.h"

/// A screen drawing with `ren` into its w x h window. Takes `ren` over (it is
/// destroyed with the screen, also on failure); nullptr with `error` set when
/// the font texture cannot be made.
std::unique_ptr<screen> rendererscreen(SDL_Renderer* ren, int w, int h, std::string& error);
