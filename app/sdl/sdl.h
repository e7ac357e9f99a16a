// The platform over SDL2: one fixed window, its keyboard, mouse and clock, and
// a drawing back end chosen for the machine.
#pragma once

#include <memory>
#include <string>

#include "platform/devices.h"
#include "platform/screen.h"

/// How the frame is drawn: SDL's 2D renderer (for a GPU), or the CPU canvas
/// shown through the window's surface (for machines without one).
enum class backend {
    automatic,  ///< the canvas when the only OpenGL is a software rasteriser
    renderer,
    canvas,
};

/// The name of a back end as people read it: "automatic", "renderer", "canvas".
const char* nameof(backend b);

/// The window's devices and the screen that draws in it, both nullptr when the
/// window could not be opened. The devices own the window and SDL itself, and
/// taking in the window's events may call on the screen (an uncovered window is
/// shown whole again), so the screen must go first and neither be used once it
/// has: the screen is declared after the devices, and an opened is never
/// assigned over (which would replace the devices first).
struct opened {
    opened() = default;
    opened(opened&&) = default;
    opened& operator=(opened&&) = delete;

    std::unique_ptr<devices> dev;          ///< the window: keyboard, mouse, clock
    std::unique_ptr<screen> scr;           ///< the drawing back end
    backend drawing = backend::automatic;  ///< which one scr is
    /// One line: why that back end (or why nothing could be opened).
    std::string why;
};

/// How large the window opens.
struct sizing {
    /// Window px per drawing-area px; 0: the display's scale (display/display.h).
    /// Either way made smaller where the window with its frame would not fit
    /// the display's usable area (view/placement.h).
    double scale = 0;
    bool fullscreen = false;  ///< open fullscreen (as F11 makes it)
};

/// Opens the window (not resizable, cleared to black and shown), its client
/// area the w x h drawing area at the display's scale, fitted to and centred
/// in the display's usable area, and draws in it with `want`, or with the back
/// end that suits the machine. The screen draws the w x h area; where the
/// window has another size (the window manager gave it one, or fullscreen) it
/// shows the area scaled to fit, centred, with black bars.
opened opensdl(const char* title, int w, int h, backend want = backend::automatic, sizing how = {});
