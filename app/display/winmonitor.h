// Windows' answers about a monitor, for display_windows.cpp's displayof() and
// for dpichange_windows.cpp, which sizes the window again when its DPI
// changes. Windows only. The calls newer than Windows 7 (per-monitor DPI,
// Windows 8.1; per-window DPI and frames for a DPI, Windows 10 1607) are
// looked up when first needed, and where a system lacks them (Wine has some)
// the older ones stand in.
#pragma once

#include <windows.h>

#include "view/placement.h"

/// The DPI window `hwnd` is drawn at (GetDpiForWindow), else monitor `mon`'s
/// (GetDpiForMonitor), else the screen's (LOGPIXELSX); 0 where none answers.
/// `hwnd` may be null. In a process that is not DPI aware every one of them
/// says 96, and Windows stretches the window itself.
int dpiof(HWND hwnd, HMONITOR mon);

/// Monitor `mon`'s DPI alone (GetDpiForMonitor's effective DPI); 0 where the
/// system cannot tell.
int monitordpi(HMONITOR mon);

/// The facts place() takes for window `hwnd` on monitor `mon` at `dpi`: the
/// scale dpi / 96, the monitor's work area (GetMonitorInfo) and the frame
/// Windows gives the window's styles at that DPI (AdjustWindowRectExForDpi, or
/// AdjustWindowRectEx at the system's DPI where that is missing). With no
/// window there is no frame; with no work area, an area of no size.
monitor monitorfacts(HWND hwnd, HMONITOR mon, int dpi);
