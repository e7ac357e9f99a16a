// A panel for the end-to-end tests: a dock window along the top or bottom edge
// of the screen that reserves its height (_NET_WM_STRUT_PARTIAL), as a
// desktop's panel does, so that the window manager leaves that band out of the
// work area it publishes. Runs until killed.
//
//   dock top|bottom HEIGHT
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const bool top = argc == 3 && std::strcmp(argv[1], "top") == 0;
    const int height = argc == 3 ? std::atoi(argv[2]) : 0;
    if (argc != 3 || (!top && std::strcmp(argv[1], "bottom") != 0) || height <= 0) {
        std::fprintf(stderr, "usage: dock top|bottom HEIGHT\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "dock: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(d);
    const int w = DisplayWidth(d, screen), h = DisplayHeight(d, screen);
    const int y = top ? 0 : h - height;
    XSetWindowAttributes a{};
    a.background_pixel = 0x404040;  // grey, to be seen in screenshots
    const Window win = XCreateWindow(d, RootWindow(d, screen), 0, y, static_cast<unsigned>(w),
                                     static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWBackPixel, &a);
    Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(d, win, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&dock), 1);
    // left, right, top, bottom; then the start and end of each band
    long strut[12] = {};
    if (top) {
        strut[2] = height;
        strut[9] = w - 1;  // top_end_x
    } else {
        strut[3] = height;
        strut[11] = w - 1;  // bottom_end_x
    }
    XChangeProperty(d, win, XInternAtom(d, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
    XChangeProperty(d, win, XInternAtom(d, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(strut), 4);
    // Where it asked to be, as panels ask: else the window manager places it.
    XSizeHints hints{};
    hints.flags = USPosition | PPosition | PSize | PMinSize | PMaxSize;
    hints.x = 0;
    hints.y = y;
    hints.width = hints.min_width = hints.max_width = w;
    hints.height = hints.min_height = hints.max_height = height;
    XSetWMNormalHints(d, win, &hints);
    XMapWindow(d, win);
    XSync(d, False);
    for (;;) pause();
}
