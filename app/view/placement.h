// How large a window to open on a display, and where: the world's area at the
// display's scale, made smaller where the window with its frame would not fit
// the display's usable area, and centred in that area. The window manager would
// not place it so by itself: asked for no position, or for a centred one, it
// centres on the whole display, under the panels.
#pragma once

/// What the program knows of the display its window opens on, in the
/// desktop's px.
struct monitor {
    /// The scale the user chose for the display: Xft.dpi / 96 on X11, the
    /// display's DPI / 96 on Windows, the output's scale on Wayland. 1 where
    /// none is set; one that is not a finite number above 0 counts as 1.
    double scale = 1;
    /// The usable area: the display without its panels (the work area).
    struct {
        int x = 0, y = 0, w = 0, h = 0;
    } usable;
    /// What the window manager adds around the window's pixels (title bar,
    /// borders); all 0 without a window manager.
    struct {
        int left = 0, right = 0, top = 0, bottom = 0;
    } frame;
};

/// The window to open: its pixels (the client area, without the frame) hold the
/// world's area at `scale` with no bars (viewport(w, h) fills them).
struct placement {
    double scale = 1;  ///< window px per world px
    int w = 0, h = 0;  ///< the client area, px
    /// Where the frame's top-left goes, desktop px: the window with its frame
    /// centred in the usable area. Where it does not fit (only below the
    /// smallest scale) it starts at the usable area's top-left, keeping the
    /// title bar on the display, and overhangs right and below.
    int x = 0, y = 0;
    bool operator==(const placement&) const = default;
};

/// The smallest and largest scales a window is given, whatever the display
/// says: below 1/4 (256 x 192 px) it shows nothing useful, and above 8 (8192 x
/// 6144 px, 200 MB of pixels) only from a display whose figures are nonsense.
constexpr double smallestscale = 0.25, largestscale = 8;

/// The window for display m: the world's area at the display's scale where the
/// window with its frame fits the usable area, else as large as fits; the
/// scale held within [smallestscale, largestscale]. A usable area of no size,
/// or one smaller than the frame, gets the smallest window.
placement place(const monitor& m);
