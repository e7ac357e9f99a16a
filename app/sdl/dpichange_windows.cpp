// The window sized again for the DPI of the monitor it moves to. SDL's own
// window procedure keeps the window's px when the DPI changes (it scales them
// only when SDL_HINT_WINDOWS_DPI_SCALING is set, which would also make every
// size SDL reports one in 96-dpi points); Driftwell's area is in px, so the
// window's px themselves must change. A window procedure of our own sits in
// front of SDL's: WM_DPICHANGED is sent to the window procedure, never
// posted, so SDL's message hook does not see it.
#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

#include <algorithm>

#include "display/dpi.h"
#include "sdl/dpichange.h"
#include "display/winmonitor.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

namespace {

/// The window followed and the procedure it had before (SDL's).
struct followed {
    SDL_Window* sdl = nullptr;
    HWND hwnd = nullptr;
    WNDPROC next = nullptr;
};
followed fw;

/// Fullscreen and maximised windows are sized by SDL and Windows, not by the
/// display's scale.
bool sizedbyus() {
    return fw.sdl &&
           (SDL_GetWindowFlags(fw.sdl) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) == 0;
}

/// The monitor the window is about to be drawn on at `dpi` while the user drags
/// it: Windows says only the DPI, so the first of the pointer's monitor and the
/// window's own that has it; else the window's.
HMONITOR headedto(HWND hwnd, int dpi) {
    const HMONITOR own = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
    POINT at{};
    if (GetCursorPos(&at)) {
        const HMONITOR pointed = MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST);
        if (monitordpi(pointed) == dpi) return pointed;
    }
    return own;
}

/// After the DPI changed: the window's client area as place() has it for the
/// monitor it is now on, kept in that monitor's work area.
void replace(HWND hwnd, int dpi) {
    const monitor m = monitorfacts(hwnd, MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), dpi);
    const placement p = place(m);
    RECT client{}, outer{};
    if (!GetClientRect(hwnd, &client) || !GetWindowRect(hwnd, &outer)) return;
    if (client.right - client.left == p.w && client.bottom - client.top == p.h) return;
    const extent e = framedsize(p, m);
    // Where Windows put it, moved back into the work area where the new size
    // would overhang it (place() sizes it to fit).
    const int x = std::max(m.usable.x, std::min<int>(outer.left, m.usable.x + m.usable.w - e.w));
    const int y = std::max(m.usable.y, std::min<int>(outer.top, m.usable.y + m.usable.h - e.h));
    // Through SDL: a window that is not resizable is held to its size by SDL's
    // answer to WM_GETMINMAXINFO except when SDL itself resizes it. SDL places
    // the client area, inside the frame.
    SDL_SetWindowSize(fw.sdl, p.w, p.h);
    SDL_SetWindowPosition(fw.sdl, x + m.frame.left, y + m.frame.top);
}

LRESULT CALLBACK dpiproc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    const WNDPROC next = fw.next;
    if (hwnd == fw.hwnd) {
        switch (msg) {
            case WM_GETDPISCALEDSIZE:
                // Sent while the user drags the window onto a monitor of
                // another DPI (per-monitor v2 only): the size asked for makes
                // the rectangle WM_DPICHANGED then suggests.
                if (sizedbyus()) {
                    const int dpi = static_cast<int>(wp);
                    const monitor m = monitorfacts(hwnd, headedto(hwnd, dpi), dpi);
                    const extent e = framedsize(place(m), m);
                    auto* size = reinterpret_cast<SIZE*>(lp);
                    size->cx = e.w;
                    size->cy = e.h;
                    return TRUE;
                }
                break;
            case WM_DPICHANGED: {
                // SDL moves the window to the suggested rectangle (and keeps
                // its px where Windows suggested none of ours: per-monitor v1,
                // or a change of the scale setting); then it gets its size.
                const LRESULT r = CallWindowProcW(next, hwnd, msg, wp, lp);
                if (sizedbyus()) replace(hwnd, LOWORD(wp));
                return r;
            }
            case WM_NCDESTROY:
                // The window's last message: put SDL's procedure back and forget it.
                SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(next));
                fw = {};
                break;
            default:
                break;
        }
    }
    return CallWindowProcW(next, hwnd, msg, wp, lp);
}

}  // namespace

void followdpi(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!w || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_WINDOWS) return;
    const HWND hwnd = info.info.win.window;
    if (fw.hwnd == hwnd) return;
    if (fw.hwnd) SetWindowLongPtrW(fw.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(fw.next));
    // Known before the procedure is swapped, as messages may come at once.
    fw = {w, hwnd, reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC))};
    if (!fw.next || !SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&dpiproc))) {
        fw = {};
    }
}
