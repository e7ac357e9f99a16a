// A private X server for tests that need a real window: Xvfb on a free display
// number, one 1280 x 1024 screen at 24 bits with a white root window (so that
// an undrawn window shows), no TCP, not reset when its last client leaves (a
// reset recentres the pointer and refuses connections for a moment), stopped
// with the object; the two things a window manager would send that the tools
// cannot; and running the command-line tools (xdotool, ImageMagick).
#pragma once

#include <sys/types.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

class xvfb {
public:
    static constexpr int width = 1280;  ///< screen, px, unless another size is asked for
    static constexpr int height = 1024;

    /// The path of the Xvfb program found on PATH; empty when not installed.
    static std::string program();

    /// Starts the server, its screen w x h px, and waits until it accepts
    /// connections (at most `timeout_ms`); ok() says whether it did.
    explicit xvfb(int timeout_ms = 10000, int w = width, int h = height);
    ~xvfb();
    xvfb(const xvfb&) = delete;
    xvfb& operator=(const xvfb&) = delete;

    bool ok() const { return pid_ > 0; }
    const std::string& error() const { return error_; }                    ///< why it did not start
    std::string display() const { return ":" + std::to_string(number_); }  ///< e.g. ":101"
    int screenw() const { return w_; }                                     ///< px
    int screenh() const { return h_; }

private:
    bool launch(const std::string& path, int n, int timeout_ms);

    pid_t pid_ = -1;
    int number_ = -1;
    int w_, h_;
    std::string error_;
};

/// Runs a shell command; its standard output, and its exit status in `status`.
std::string sh(const std::string& cmd, int* status = nullptr);

/// Whether `tool` is on PATH.
bool installed(const std::string& tool);

/// xdotool with the given arguments, false if it failed. Input goes through
/// XTEST: never pass --window, whose synthetic events programs ignore.
bool xdo(const std::string& args);

/// Asks window `win` on `display` to close, as a window manager's close box does
/// (a WM_DELETE_WINDOW client message). False if the display cannot be reached.
bool xclose(const std::string& display, unsigned long win);

/// Gives the keyboard focus to window `win` on `display`, or to no window when
/// `win` is 0. False if the display cannot be reached.
bool xfocus(const std::string& display, unsigned long win);

/// Maps a white window over the screen's rectangle at (x, y), w x h px, and
/// takes it away again, so that what was under it must be drawn anew. False if
/// the display cannot be reached.
bool xcover(const std::string& display, int x, int y, int w, int h);

/// The rest of the line after `key` in a tool's `key: value` report (xwininfo,
/// xprop); empty when `key` is not there.
std::string field(const std::string& text, const std::string& key);

/// An X window found by its title, and where it lies on the screen.
struct xwindow {
    unsigned long id = 0;   ///< the first window with the title; 0 when there is none
    int count = 0;          ///< how many windows have the title
    int left = 0, top = 0;  ///< its upper-left corner on the screen, px
};
/// The window titled exactly `title` (xdotool), and its corner (xwininfo).
xwindow xfind(const std::string& title);

/// A screenshot of the root window through ImageMagick's import: 8-bit RGB,
/// rows top to bottom, xvfb::width x xvfb::height x 3 bytes when it worked.
std::vector<unsigned char> xscreenshot();

/// A pixel of a screenshot.
struct rgb {
    int r = 0, g = 0, b = 0;
};
inline std::ostream& operator<<(std::ostream& o, rgb c) {
    return o << '(' << c.r << ',' << c.g << ',' << c.b << ')';
}
/// Equal to within 2 in each channel.
inline bool near(rgb a, rgb b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}
inline constexpr rgb black{0, 0, 0};
inline constexpr rgb white{255, 255, 255};
inline constexpr rgb blue{100, 100, 255};  ///< a particle's colour; the counters' once one is drawn
