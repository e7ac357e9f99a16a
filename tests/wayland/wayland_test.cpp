// Driftwell as a Wayland client under sway's headless back end: sharp at output
// scale 2, letterboxed in a tile, no OpenGL loaded, pouring under a (virtual)
// pointer, fullscreen on F11 and back on Alt+Enter (a virtual keyboard), ended
// by Escape; and on X11 under a compositor that draws no frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "scaler/scaler.h"
#include "tests/wayland/compositor.h"
#include "tests/window/xvfb.h"
#include "view/viewport.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* appid = driftwellid;
constexpr int worldw = 1024, worldh = 768;

/// Keeps picture s as a PPM file in the tests' artifacts folder, to look at.
void keep(const shot& s, const std::string& name) {
    fs::create_directories(DRIFTWELL_ARTIFACTS);
    std::ofstream out(fs::path(DRIFTWELL_ARTIFACTS) / name, std::ios::binary);
    out << "P6\n" << s.w << ' ' << s.h << "\n255\n";
    for (const std::uint32_t p : s.px) {
        const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8),
                             static_cast<char>(p)};
        out.write(rgb, 3);
    }
}

/// The window's pixels in shot s: content c of container b, at output scale 2.
shot crop(const shot& s, const seen& win) {
    const int x0 = 2 * (win.box.x + win.content.x), y0 = 2 * (win.box.y + win.content.y);
    shot out{2 * win.content.w, 2 * win.content.h, {}};
    for (int y = 0; y < out.h; ++y) {
        for (int x = 0; x < out.w; ++x) {
            const int sx = x0 + x, sy = y0 + y;
            out.px.push_back(sx < s.w && sy < s.h ? s.at(sx, sy) : 0xff00ffu);
        }
    }
    return out;
}

/// The picture of the first frames: no particles, the count "0" at the top
/// left; the frame time below it differs from frame to frame and is left out
/// (rows from `timerow` on).
constexpr int timerow = 20;
std::vector<std::uint32_t> firstpicture() {
    canvas c(worldw, worldh);
    c.cls();
    c.drawtext("0", 1, 1);
    c.settle();
    std::vector<std::uint32_t> px(static_cast<std::size_t>(worldw) * worldh);
    for (int y = 0; y < worldh; ++y) {
        for (int x = 0; x < worldw; ++x) px[static_cast<std::size_t>(y) * worldw + x] = c.at(x, y);
    }
    return px;
}

/// The window px of w unlike the first picture scaled into it as the view
/// places it (letterboxed): all of them above the frame time's row, and the
/// bars everywhere.
int unlikeletterboxed(const shot& w) {
    const viewport v(w.w, w.h);
    std::vector<std::uint32_t> want(static_cast<std::size_t>(w.w) * w.h);
    const std::vector<std::uint32_t> first = firstpicture();
    scaler(v).drawall(first.data(), worldw, want.data(), w.w);
    const int top = v.y + timerow * v.h / worldh;
    int wrong = 0;
    for (int y = 0; y < w.h; ++y) {
        for (int x = 0; x < w.w; ++x) {
            const bool bar = x < v.x || x >= v.x + v.w || y < v.y || y >= v.y + v.h;
            if (y >= top && !bar) continue;
            wrong += w.at(x, y) != (want[static_cast<std::size_t>(y) * w.w + x] & 0xffffffu);
        }
    }
    return wrong;
}

/// Presses and releases keys (Linux input event codes) on the tests' virtual
/// keyboard in s's session: "down CODE" / "up CODE", each line followed by a
/// pause of `gap`, after one that lets the window take the new keyboard's focus.
void keys(const compositor& s, std::initializer_list<const char*> lines,
          std::chrono::milliseconds gap = 100ms) {
    FILE* k =
        popen(s.session(quote(s.reachable(DRIFTWELL_VKEYBOARD)) + " >/dev/null").c_str(), "w");
    ASSERT_TRUE(k);
    pause(400ms);
    for (const char* line : lines) {
        std::fprintf(k, "%s\n", line);
        std::fflush(k);
        pause(gap);
    }
    pclose(k);
}

/// Libraries that would mean OpenGL was loaded: libglvnd's, Mesa's drivers
/// and its software rasterisers.
std::string glmapped(pid_t pid) {
    std::istringstream maps(slurp("/proc/" + std::to_string(pid) + "/maps"));
    std::string found;
    for (std::string line; std::getline(maps, line);) {
        for (const char* lib :
             {"libGL", "libEGL", "libOpenGL", "llvmpipe", "swrast", "_dri.so", "libgallium"}) {
            if (line.find(lib) != std::string::npos) found += line + "\n";
        }
    }
    return found;
}

class Wayland : public ::testing::Test {
protected:
    void SetUp() override {
        if (!installed("sway") || !installed("grim") || !installed("swaymsg")) {
            GTEST_SKIP()
                << "sway, swaymsg or grim is not installed (tools/deps test installs them)";
        }
    }
};

TEST_F(Wayland, AtOutputScaleTwoTheWindowIsSharpLoadsNoOpenGlTogglesFullscreenAndEscapeEndsIt) {
    const compositor s;
    ASSERT_TRUE(s.ok()) << s.error();
    const running program{s.start(DRIFTWELL_PROGRAM, "WAYLAND_DEBUG=client")};
    const pid_t pid = program.pid;
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(s.window()) << slurp(s.dir() / "driftwell.err");
    pause(500ms);  // placed, and some frames shown
    const std::optional<seen> win = s.window();
    ASSERT_TRUE(win);
    // A fixed-size window floats at the size asked, in the compositor's px.
    EXPECT_TRUE(win->floating);
    EXPECT_EQ(win->content.w, worldw);
    EXPECT_EQ(win->content.h, worldh);

    // Its buffers are the output's px: 2048 x 1536, at buffer scale 2.
    const std::string log = slurp(s.dir() / "driftwell.err");
    EXPECT_NE(log.find(".set_buffer_scale(2)"), std::string::npos);
    EXPECT_NE(log.find(".create_buffer(new id wl_buffer@"), std::string::npos);
    EXPECT_NE(log.find(", 0, 2048, 1536, 8192, 1)"), std::string::npos) << "no 2048 x 1536 buffer";
    EXPECT_EQ(glmapped(pid), "");

    // Each world px a 2 x 2 block of one colour, and the count drawn as the
    // canvas draws it.
    const std::optional<shot> full = s.grab();
    ASSERT_TRUE(full);
    const shot w = crop(*full, *win);
    keep(w, "scale2.ppm");
    ASSERT_EQ(w.w, 2 * worldw);
    const std::vector<std::uint32_t> want = firstpicture();
    int blocky = 0, wrong = 0;
    for (int y = 0; y < worldh; ++y) {
        for (int x = 0; x < worldw; ++x) {
            const std::uint32_t p = w.at(2 * x, 2 * y);
            blocky += p != w.at(2 * x + 1, 2 * y) || p != w.at(2 * x, 2 * y + 1) ||
                      p != w.at(2 * x + 1, 2 * y + 1);
            const bool time = y >= timerow && y < timerow + 18 && x < 40;
            wrong += !time && p != (want[static_cast<std::size_t>(y) * worldw + x] & 0xffffffu);
        }
    }
    EXPECT_EQ(blocky, 0) << "world px not drawn as 2 x 2 blocks";
    EXPECT_EQ(wrong, 0) << "world px unlike the canvas's picture";
    EXPECT_GT(std::count(want.begin(), want.begin() + timerow * worldw, 0xffffffffu), 10)
        << "the count drew nothing to compare";

    // F11: fullscreen, the output's 1920 x 1080 (3840 x 2160 px), the
    // picture letterboxed; Alt+Enter: the window again, at its size.
    keys(s, {"down 87", "up 87"});  // KEY_F11
    pause(500ms);
    const std::optional<seen> wide = s.window();
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->content.w, 1920);
    EXPECT_EQ(wide->content.h, 1080);
    if (const std::optional<shot> f = s.grab(); f && wide->content.w == 1920) {
        const shot fw = crop(*f, *wide);
        keep(fw, "fullscreen.ppm");
        EXPECT_EQ(unlikeletterboxed(fw), 0) << "fullscreen is not the picture letterboxed";
    }
    keys(s, {"down 56", "down 28", "up 28", "up 56"});  // KEY_LEFTALT, KEY_ENTER
    pause(500ms);
    const std::optional<seen> back = s.window();
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->floating);
    EXPECT_EQ(back->content.w, worldw);
    EXPECT_EQ(back->content.h, worldh);

    // Escape held: the run ends, with status 0.
    keys(s, {"down 1", "up 1"}, 500ms);  // KEY_ESC
    EXPECT_EQ(s.status(), 0) << slurp(s.dir() / "driftwell.err").substr(0, 2000);
}

TEST_F(Wayland, PoursUnderThePointerAtOutputScaleTwo) {
    const compositor s;
    ASSERT_TRUE(s.ok()) << s.error();
    const running program{s.start(DRIFTWELL_PROGRAM)};
    ASSERT_TRUE(s.window()) << slurp(s.dir() / "driftwell.err");
    pause(500ms);
    const std::optional<seen> win = s.window();
    ASSERT_TRUE(win);

    // The headless seat has no pointer: the tests' virtual one, put over world
    // px (300, 200), the left button held while the picture is taken.
    const int wx = 300, wy = 200;
    FILE* pointer =
        popen(s.session(quote(s.reachable(DRIFTWELL_VPOINTER)) + " >/dev/null").c_str(), "w");
    ASSERT_TRUE(pointer);
    const int lx = win->box.x + win->content.x + wx, ly = win->box.y + win->content.y + wy;
    std::fprintf(pointer, "at %d %d 1920 1080\n", lx, ly);
    std::fflush(pointer);
    pause(300ms);
    std::fputs("down\n", pointer);
    std::fflush(pointer);
    pause(1500ms);
    const std::optional<shot> full = s.grab();
    std::fputs("up\n", pointer);
    pclose(pointer);
    ASSERT_TRUE(full);
    const shot w = crop(*full, *win);
    keep(w, "pour.ppm");

    // The particles, below the counters: blue, in a column under the pointer
    // (each falls from where it was poured; a second's worth has not spread).
    long blue = 0, sumx = 0;
    int blocky = 0;
    for (int y = 40; y < worldh; ++y) {
        for (int x = 0; x < worldw; ++x) {
            const std::uint32_t p = w.at(2 * x, 2 * y);
            // The compositor draws its cursor over the window, at the output's px.
            const bool cursor = x >= wx - 2 && x < wx + 32 && y >= wy - 2 && y < wy + 32;
            blocky += !cursor && (p != w.at(2 * x + 1, 2 * y) || p != w.at(2 * x, 2 * y + 1) ||
                                  p != w.at(2 * x + 1, 2 * y + 1));
            if ((p & 0xff) > 64) {
                ++blue;
                sumx += x;
            }
        }
    }
    ASSERT_GT(blue, 500) << "nothing poured";
    EXPECT_NEAR(static_cast<double>(sumx) / static_cast<double>(blue), wx, 30);
    // Blended sprites too are drawn as 2 x 2 blocks, not stretched.
    EXPECT_EQ(blocky, 0);
}

TEST_F(Wayland, InATileThePictureIsLetterboxedNotCropped) {
    // Sway tiles every window that does not ask to float; this one is told to.
    const compositor s(compositor::sway,
                       std::string("for_window [app_id=\"") + appid + "\"] floating disable\n");
    ASSERT_TRUE(s.ok()) << s.error();
    const running program{s.start(DRIFTWELL_PROGRAM)};
    ASSERT_TRUE(s.window()) << slurp(s.dir() / "driftwell.err");
    pause(700ms);
    const std::optional<seen> win = s.window();
    ASSERT_TRUE(win);
    EXPECT_FALSE(win->floating);
    // The tile: the output's 1920 x 1080 less the title bar and borders, wider
    // than 4:3.
    ASSERT_GT(win->content.w * worldh, win->content.h * worldw);
    const std::optional<shot> full = s.grab();
    ASSERT_TRUE(full);
    const shot w = crop(*full, *win);
    keep(w, "tiled.ppm");

    // The first picture scaled into it whole, centred, black bars at the
    // sides.
    const viewport v(w.w, w.h);
    EXPECT_GT(v.x, 0);
    EXPECT_EQ(v.h, w.h);
    const int wrong = unlikeletterboxed(w);
    EXPECT_EQ(wrong, 0) << "the tile is not the picture letterboxed";
}

TEST(WaylandChoice, UnderACompositorThatDrawsNoFramesItOpensOnX11) {
    if (!installed("weston") || xvfb::program().empty() || !installed("xdotool")) {
        GTEST_SKIP() << "weston, Xvfb or xdotool is not installed (tools/deps test installs them)";
    }
    const xvfb x;
    ASSERT_TRUE(x.ok()) << x.error();
    const compositor w(compositor::weston);
    ASSERT_TRUE(w.ok()) << w.error();
    const running program{w.start(DRIFTWELL_PROGRAM, "DISPLAY=" + x.display())};
    ASSERT_GT(program.pid, 0);
    std::string found;
    for (int i = 0; i < 100 && found.empty(); ++i) {
        found = sh("DISPLAY=" + x.display() + " xdotool search --class " + quote(appid) +
                   " 2>/dev/null");
        if (found.empty()) pause(100ms);
    }
    EXPECT_FALSE(found.empty()) << "no X11 window; the program said: "
                                << slurp(w.dir() / "driftwell.err");
    EXPECT_TRUE(alive(program.pid));
}

}  // namespace
