// The platform over SDL2: one fixed window, its keyboard, mouse and clock, and
// a drawing back end chosen for the machine.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

/// How the frame is drawn: SDL's 2D renderer (for a GPU), or the CPU canvas
/// shown through the window's surface (for machines without one).
enum class backend {
    automatic,  ///< the canvas when the only OpenGL is a software rasteriser
    renderer,
    canvas,
};

/// The name of a back end as people read it: "automatic", "renderer", "canvas".
const char* nameof(backend b);

struct opened {
    std::unique_ptr<platform> p;           ///< nullptr when the window could not be opened
    backend drawing = backend::automatic;  ///< the back end p draws with
    /// One line: why that back end (or why nothing could be opened).
    std::string why;
};

/// Opens the window (centred, not resizable, cleared to black and shown) and
/// draws in it with `want`, or with the back end that suits the machine.
opened opensdl(const char* title, int w, int h, backend want = backend::automatic);
