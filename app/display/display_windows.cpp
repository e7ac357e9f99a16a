// The display a window is on, asked of Windows: its DPI, work area and the
// frame its styles get at that DPI.
#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

#include "display/display.h"
#include "display/dpi.h"
#include "display/winmonitor.h"

namespace {

/// A function of a system DLL, or null where this Windows has none: looked up
/// rather than linked, so that the program still starts on systems without it.
template <class F>
F lookup(const wchar_t* dll, const char* name) {
    HMODULE m = GetModuleHandleW(dll);
    // Only from the system's own folder: never a DLL of that name elsewhere.
    if (!m) m = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!m) return nullptr;
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

using getdpiforwindow = UINT(WINAPI*)(HWND);
using getdpiformonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using adjustfordpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
constexpr int effectivedpi = 0;  // MDT_EFFECTIVE_DPI: the scale the user set

struct calls {
    getdpiforwindow forwindow = lookup<getdpiforwindow>(L"user32.dll", "GetDpiForWindow");
    getdpiformonitor formonitor = lookup<getdpiformonitor>(L"shcore.dll", "GetDpiForMonitor");
    adjustfordpi adjust = lookup<adjustfordpi>(L"user32.dll", "AdjustWindowRectExForDpi");
};

const calls& winapi() {
    static const calls c;
    return c;
}

HWND hwndof(SDL_Window* w) {
    if (!w) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_WINDOWS) return nullptr;
    return info.info.win.window;
}

}  // namespace

int monitordpi(HMONITOR mon) {
    UINT x = 0, y = 0;
    if (mon && winapi().formonitor && winapi().formonitor(mon, effectivedpi, &x, &y) == S_OK) {
        return static_cast<int>(x);
    }
    return 0;
}

int dpiof(HWND hwnd, HMONITOR mon) {
    if (hwnd && winapi().forwindow) {
        if (const UINT dpi = winapi().forwindow(hwnd)) return static_cast<int>(dpi);
    }
    if (const int dpi = monitordpi(mon)) return dpi;
    int dpi = 0;
    if (HDC screen = GetDC(nullptr)) {
        dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
    }
    return dpi;
}

monitor monitorfacts(HWND hwnd, HMONITOR mon, int dpi) {
    edges work;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (mon && GetMonitorInfoW(mon, &info)) {
        work = {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
    }
    edges framed;
    if (hwnd) {
        const auto style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
        const auto exstyle = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
        RECT r{};  // an empty client area at the origin: what is added is the frame
        const BOOL done = winapi().adjust && dpi > 0
                              ? winapi().adjust(&r, style, FALSE, exstyle, static_cast<UINT>(dpi))
                              : AdjustWindowRectEx(&r, style, FALSE, exstyle);
        if (done) framed = {r.left, r.top, r.right, r.bottom};
    }
    return monitorat(dpi, work, framed);
}

monitor displayof(SDL_Window* w) {
    const HWND hwnd = hwndof(w);
    // A window, shown or not, has a place and so a monitor; without one, the
    // primary monitor is where a window would open.
    const HMONITOR mon = hwnd ? MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST)
                              : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    monitor m = monitorfacts(hwnd, mon, dpiof(hwnd, mon));
    if (m.usable.w <= 0 || m.usable.h <= 0) {
        SDL_Rect r{};
        const int display = w ? SDL_GetWindowDisplayIndex(w) : 0;
        if (display >= 0 && SDL_GetDisplayBounds(display, &r) == 0) {
            m.usable.x = r.x;
            m.usable.y = r.y;
            m.usable.w = r.w;
            m.usable.h = r.h;
        }
    }
    return m;
}
