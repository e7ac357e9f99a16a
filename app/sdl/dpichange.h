// On Windows a per-monitor DPI aware program is told (WM_DPICHANGED) when its
// window moves to a monitor of another DPI, or the user changes the scale of
// the one it is on, and must size the window for that itself: Windows only
// suggests a rectangle. Windows only (dpichange_windows.cpp).
#pragma once

#include <SDL.h>

/// From now on window w, while it is neither fullscreen nor maximised, takes
/// the size place() gives for the monitor and DPI it moves to: while the user
/// drags it across, Windows' suggested rectangle gets that size; afterwards, if
/// the window still has another, it is resized to it, kept in the monitor's
/// work area. SDL then reports the new size as a window event. One window at
/// a time; does nothing if w is not a Windows window.
void followdpi(SDL_Window* w);
