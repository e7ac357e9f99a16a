// winprobe: prints what Windows says of the window titled by its argument (by
// default "Driftwell"), waiting up to 30 s for it to be shown: one line,
//   dpi D awareness A client W H at X Y window L T R B work L T R B
// D the DPI it is drawn at (GetDpiForWindow; 0 where the system has no such
// call), A its DPI awareness (0 unaware, 1 system, 2 per monitor; -1 where the
// system cannot tell), the client area's size and its top-left corner, the
// window's rectangle with its frame and its monitor's work area, in desktop
// px. Exits 1 if no such window is shown in time. Run under Wine, in the
// session the window is in, by winedpi.sh.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

template <class F>
F lookup(const char* name) {
    return reinterpret_cast<F>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

}  // namespace

int main(int argc, char** argv) {
    // Per-monitor aware itself, so that Windows reports the window's true px
    // rather than px scaled for a program that is not DPI aware.
    using setcontext = BOOL(WINAPI*)(HANDLE);
    if (const auto set = lookup<setcontext>("SetProcessDpiAwarenessContext")) {
        set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)));  // per-monitor v2
    }
    const std::string title = argc > 1 ? argv[1] : "Driftwell";
    HWND hwnd = nullptr;
    for (int tries = 0; tries < 300; ++tries) {
        hwnd = FindWindowA(nullptr, title.c_str());
        if (hwnd && IsWindowVisible(hwnd)) break;
        hwnd = nullptr;
        Sleep(100);
    }
    if (!hwnd) {
        std::fprintf(stderr, "winprobe: no window titled %s shown in 30 s\n", title.c_str());
        return 1;
    }
    Sleep(1000);  // settled: placed and drawn

    using getdpi = UINT(WINAPI*)(HWND);
    using getcontext = HANDLE(WINAPI*)(HWND);
    using awarenessof = int(WINAPI*)(HANDLE);
    const auto dpifor = lookup<getdpi>("GetDpiForWindow");
    const auto contextof = lookup<getcontext>("GetWindowDpiAwarenessContext");
    const auto awareness = lookup<awarenessof>("GetAwarenessFromDpiAwarenessContext");

    RECT client{}, outer{};
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &outer);
    POINT corner{0, 0};
    ClientToScreen(hwnd, &corner);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
    const RECT& work = info.rcWork;
    std::printf(
        "dpi %u awareness %d client %ld %ld at %ld %ld window %ld %ld %ld %ld work %ld %ld %ld "
        "%ld\n",
        dpifor ? dpifor(hwnd) : 0u, contextof && awareness ? awareness(contextof(hwnd)) : -1,
        client.right - client.left, client.bottom - client.top, corner.x, corner.y, outer.left,
        outer.top, outer.right, outer.bottom, work.left, work.top, work.right, work.bottom);
    return 0;
}
