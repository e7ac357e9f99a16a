// dpichange_test: a window followed by followdpi() is sized again for the DPI
// Windows says it now has, through the very messages a move to a monitor of
// another DPI brings, sent to it here: Wine gives every monitor one DPI and
// sends none of them itself. Run under Wine by winedpi.sh, in a session on an
// X server, the process per-monitor DPI aware as driftwell.exe's manifest
// makes driftwell.exe.
#include "sdl/dpichange.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <gtest/gtest.h>
#include <windows.h>

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

namespace {

class DpiChange : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        win_ = SDL_CreateWindow("dpichange", 40, 60, 1024, 768, SDL_WINDOW_SHOWN);
        ASSERT_NE(win_, nullptr) << SDL_GetError();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(win_, &info)) << SDL_GetError();
        hwnd_ = info.info.win.window;
        followdpi(win_);
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &mi));
        work_ = mi.rcWork;
    }
    void TearDown() override {
        if (win_) SDL_DestroyWindow(win_);
        SDL_Quit();
    }

    /// Windows' message that the window's DPI is now `dpi`, with the rectangle
    /// it suggests (here: the window's own, moved to the work area's corner).
    void dpichanged(int dpi) {
        RECT r{};
        GetWindowRect(hwnd_, &r);
        RECT suggested{work_.left, work_.top, work_.left + r.right - r.left,
                       work_.top + r.bottom - r.top};
        SendMessageW(hwnd_, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
    }

    SIZE client() const {
        RECT c{};
        GetClientRect(hwnd_, &c);
        return {c.right - c.left, c.bottom - c.top};
    }

    /// The window with its frame lies in the work area.
    void expectinside() const {
        RECT r{};
        GetWindowRect(hwnd_, &r);
        EXPECT_GE(r.left, work_.left);
        EXPECT_GE(r.top, work_.top);
        EXPECT_LE(r.right, work_.right);
        EXPECT_LE(r.bottom, work_.bottom);
    }

    SDL_Window* win_ = nullptr;
    HWND hwnd_ = nullptr;
    RECT work_{};
};

// The area's shape, to within the px rounding leaves.
bool fourbythree(SIZE s) {
    return std::abs(3 * s.cx - 4 * s.cy) <= 4;
}

// Told the DPI is its own (Wine's: a window's DPI is the one LogPixels sets,
// whatever it is told, and the frames Windows and SDL reckon with follow it),
// the window opened at 1024 x 768 takes that DPI's size, as far as the work
// area takes it; told 96, it is 1024 x 768 again.
TEST_F(DpiChange, ToldItsDpiChangedTheWindowTakesThatDpisSize) {
    const int dpi = static_cast<int>(GetDpiForWindow(hwnd_));
    ASSERT_GT(dpi, 96) << "to be run at a DPI above 96 (winedpi.sh sets Wine's LogPixels)";
    const LONG full = std::lround(768.0 * dpi / 96);
    const LONG workh = work_.bottom - work_.top, workw = work_.right - work_.left;
    dpichanged(dpi);
    const SIZE grown = client();
    EXPECT_TRUE(fourbythree(grown)) << grown.cx << " x " << grown.cy;
    EXPECT_GT(grown.cy, 768);
    EXPECT_LE(grown.cy, full);
    if (grown.cy < full) {
        // Held back by the work area: the window fills it in one direction.
        RECT r{};
        GetWindowRect(hwnd_, &r);
        EXPECT_TRUE(workh - (r.bottom - r.top) <= 1 || workw - (r.right - r.left) <= 1)
            << "window " << r.right - r.left << " x " << r.bottom - r.top << " in " << workw
            << " x " << workh;
    }
    expectinside();
    // SDL knows the new size, as the program then reads it.
    SDL_PumpEvents();
    int w = 0, h = 0;
    SDL_GetWindowSize(win_, &w, &h);
    EXPECT_EQ(w, grown.cx);
    EXPECT_EQ(h, grown.cy);

    dpichanged(96);  // 100 %: today's size
    EXPECT_EQ(client().cx, 1024);
    EXPECT_EQ(client().cy, 768);
}

TEST_F(DpiChange, WhileDraggedTheSuggestedSizeIsTheNewMonitorsWindow) {
    // Windows asks for the outer size at the new DPI before it suggests one.
    SIZE asked{1, 1};
    const LRESULT answered =
        SendMessageW(hwnd_, WM_GETDPISCALEDSIZE, 120, reinterpret_cast<LPARAM>(&asked));
    EXPECT_EQ(answered, TRUE);
    // At 125 % the area is 1280 x 960, which fits a 1920 x 1080 desktop: the
    // outer size is that and a frame (neither none nor a huge one).
    ASSERT_GE(work_.bottom - work_.top, 1040);
    EXPECT_GT(asked.cx, 1280);
    EXPECT_LT(asked.cx, 1280 + 100);
    EXPECT_GT(asked.cy, 960);
    EXPECT_LT(asked.cy, 960 + 100);
}

TEST_F(DpiChange, AFullscreenWindowIsLeftToSdl) {
    ASSERT_EQ(SDL_SetWindowFullscreen(win_, SDL_WINDOW_FULLSCREEN_DESKTOP), 0) << SDL_GetError();
    SDL_PumpEvents();
    const SIZE before = client();
    // Asked while dragged and told afterwards: it keeps the size SDL gave it.
    SIZE asked{before.cx, before.cy};
    SendMessageW(hwnd_, WM_GETDPISCALEDSIZE, 192, reinterpret_cast<LPARAM>(&asked));
    EXPECT_EQ(asked.cx, before.cx);
    EXPECT_EQ(asked.cy, before.cy);
    dpichanged(192);
    EXPECT_EQ(client().cx, before.cx);
    EXPECT_EQ(client().cy, before.cy);
}

}  // namespace
