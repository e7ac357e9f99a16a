// What Windows says of a display, as the facts view/placement.h's place()
// sizes the window from: plain arithmetic on the figures the system calls
// return, kept apart from them so that it is tested on every system. The
// calls themselves are in display_windows.cpp and dpichange_windows.cpp.
#pragma once

#include "view/placement.h"

/// A rectangle as Windows gives one (RECT, without windows.h): edges in px,
/// right and bottom just outside.
struct edges {
    int left = 0, top = 0, right = 0, bottom = 0;
};

/// A window's outer size, px.
struct extent {
    int w = 0, h = 0;
};

/// Windows' 100 %: the DPI at which a px is a px of the world at scale 1.
constexpr int basedpi = 96;

/// The display that has `dpi` (GetDpiForWindow, GetDpiForMonitor or the screen's
/// LOGPIXELSX; 0 where none could be had), the work area `work` (the monitor
/// without its taskbar and docked bars) and the frame `framed`: what
/// AdjustWindowRectEx(ForDpi) makes of an empty client rectangle at the origin,
/// so left and top are minus the frame's left and top. A DPI of 0 or less
/// counts as 100 %; a work area turned inside out, as none.
inline monitor monitorat(int dpi, edges work, edges framed) {
    monitor m;
    m.scale = dpi > 0 ? static_cast<double>(dpi) / basedpi : 1.0;
    m.usable.x = work.left;
    m.usable.y = work.top;
    m.usable.w = work.right > work.left ? work.right - work.left : 0;
    m.usable.h = work.bottom > work.top ? work.bottom - work.top : 0;
    m.frame.left = -framed.left;
    m.frame.right = framed.right;
    m.frame.top = -framed.top;
    m.frame.bottom = framed.bottom;
    return m;
}

/// The size of window p with its frame on display m, px: what SetWindowPos and
/// WM_GETDPISCALEDSIZE take. A frame less than none counts as none, as in
/// place().
inline extent framedsize(const placement& p, const monitor& m) {
    const auto atleast0 = [](int v) { return v > 0 ? v : 0; };
    return {p.w + atleast0(m.frame.left) + atleast0(m.frame.right),
            p.h + atleast0(m.frame.top) + atleast0(m.frame.bottom)};
}
