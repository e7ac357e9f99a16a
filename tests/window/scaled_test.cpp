// The drawing area in windows of other sizes than its own, in real windows
// under a private Xvfb: the canvas back end shows exactly the frame a canvas
// in memory draws at the area's size, scaled by the scaler (blocks at whole
// scales, coverage at fractional ones, bilinear below 1), the bars black,
// also when only the changed boxes of a later frame are shown; the renderer
// back end shows whole scales as blocks. Screenshots are kept as PNG files in
// scaled-artifacts/ in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "canvas/canvas.h"
#include "images/bmp.h"
#include "loop/draw.h"
#include "scaler/scaler.h"
#include "sdl/sdl.h"
#include "tests/window/xvfb.h"
#include "view/viewport.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int areaw = 1024;  ///< drawing area, px
constexpr int areah = 768;
const std::string title = "Driftwell scaled_test";
const fs::path artifacts = DRIFTWELL_ARTIFACTS;

/// A frame with every kind of drawing: text, lines, points, sprites.
void firstframe(screen& s, int blob) {
    s.cls();
    s.drawtext("0", 1, 1);
    s.drawtext("16", 1, 20);
    s.drawtext("Driftwell 0123456789", 100, 20);
    s.drawline(20, 245, 1000, 241);
    s.plot(1010, 243);
    std::mt19937 rng(24);
    std::uniform_real_distribution<float> x(10, 1014), y(600, 760);
    for (int i = 0; i < 300; ++i) {
        particlepen(s);
        drawsprite(s, x(rng), y(rng), blob);
    }
}

/// A later frame that changes a small part: the count and a few streaks.
void laterframe(screen& s, int blob) {
    firstframe(s, blob);
    s.setblend(blend::mask);
    s.setcolor(0, 0, 0);
    particlepen(s);
    s.drawtext("42", 1, 1);
    for (int i = 0; i < 20; ++i) drawstreak(s, 300.0f + 9 * i, 400.5f, 296.0f + 9 * i, 397.0f);
}

/// The window's pixels the frame drawn last on canvas c (in memory, at the
/// area's size) must give at window size winw x winh: scaled, bars black.
/// 0xXXRRGGBB.
std::vector<std::uint32_t> expected(canvas& c, int winw, int winh) {
    c.settle();
    std::vector<std::uint32_t> out(static_cast<std::size_t>(winw) * winh);
    scaler(viewport(winw, winh)).drawall(c.pixels(), c.pitch(), out.data(), winw);
    return out;
}

/// The window's pixels from a screenshot of the root window, as 0xRRGGBB.
struct windowshot {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    bool operator==(const windowshot&) const = default;
};

windowshot grab(const xvfb& server, const xwindow& win, int w, int h) {
    const std::vector<unsigned char> raw = xscreenshot();
    windowshot s;
    if (raw.size() != std::size_t(server.screenw()) * server.screenh() * 3) return s;
    s.w = w;
    s.h = h;
    s.px.resize(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i =
                (std::size_t(win.top + y) * server.screenw() + std::size_t(win.left + x)) * 3;
            s.px[std::size_t(y) * w + x] =
                std::uint32_t(raw[i]) << 16 | std::uint32_t(raw[i + 1]) << 8 | raw[i + 2];
        }
    }
    return s;
}

/// Writes 0xRRGGBB pixels to a PNG file through ImageMagick.
void writepng(const std::vector<std::uint32_t>& px, int w, int h, const fs::path& path) {
    const fs::path raw = fs::path(path).replace_extension(".rgb");
    {
        std::ofstream out(raw, std::ios::binary);
        for (const std::uint32_t p : px) {
            const char c[3] = {char(p >> 16), char(p >> 8), char(p)};
            out.write(c, 3);
        }
    }
    sh("convert -size " + std::to_string(w) + "x" + std::to_string(h) +
       " -depth 8 'rgb:" + raw.string() + "' '" + path.string() + "' 2>&1");
    fs::remove(raw);
}

::testing::AssertionResult samepixels(const windowshot& got,
                                      const std::vector<std::uint32_t>& want) {
    if (got.px.size() != want.size()) {
        return ::testing::AssertionFailure() << "no screenshot of the window";
    }
    long bad = 0;
    std::ostringstream first;
    for (std::size_t i = 0; i < want.size(); ++i) {
        if ((got.px[i] & 0xffffff) == (want[i] & 0xffffff)) continue;
        if (bad++ < 5) {
            first << " (" << i % std::size_t(got.w) << "," << i / std::size_t(got.w) << ") "
                  << std::hex << got.px[i] << " vs " << (want[i] & 0xffffff) << std::dec;
        }
    }
    if (bad == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bad << " pixels differ:" << first.str();
}

struct scalecase {
    const char* name;
    int screenw, screenh;  ///< the Xvfb screen, px
    double scale;          ///< asked of opensdl
    int winw, winh;        ///< the window it must open
};

class Scaled : public ::testing::TestWithParam<scalecase> {
protected:
    void SetUp() override {
        if (xvfb::program().empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        for (const char* tool : {"xdotool", "import", "convert", "xwininfo"}) {
            if (!installed(tool)) GTEST_SKIP() << tool << " is not installed";
        }
        const scalecase& c = GetParam();
        server_ = std::make_unique<xvfb>(10000, c.screenw, c.screenh);
        ASSERT_TRUE(server_->ok()) << server_->error();
        setenv("DISPLAY", server_->display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_RENDER_DRIVER");
        ASSERT_TRUE(xdo("mousemove 1 1"));
        std::optional<image> b = loadbmp(DRIFTWELL_SOURCE_DIR "/assets/blob.bmp");
        ASSERT_TRUE(b) << "cannot read assets/blob.bmp";
        sprite_ = *b;
        fs::create_directories(artifacts);
    }
    void TearDown() override { server_.reset(); }

    /// A screenshot of the window once `ok` holds on it, within 5 s.
    windowshot grabwhen(const xwindow& w, const std::function<bool(const windowshot&)>& ok) {
        const scalecase& c = GetParam();
        const auto until = std::chrono::steady_clock::now() + 5s;
        windowshot s;
        do {
            s = grab(*server_, w, c.winw, c.winh);
            if (ok(s)) return s;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < until);
        return s;
    }

    std::unique_ptr<xvfb> server_;
    image sprite_;
};

TEST_P(Scaled, TheCanvasShowsTheAreaScaledByTheRuleWithBlackBars) {
    const scalecase& c = GetParam();
    opened o = opensdl(title.c_str(), areaw, areah, backend::canvas, sizing{c.scale, false});
    ASSERT_NE(o.scr, nullptr) << o.why;
    const xwindow w = xfind(title);
    ASSERT_NE(w.id, 0u);
    const std::string info = sh("xwininfo -id " + std::to_string(w.id));
    ASSERT_EQ(field(info, "Width: "), std::to_string(c.winw));
    ASSERT_EQ(field(info, "Height: "), std::to_string(c.winh));

    const int sprite = o.scr->loadimage(sprite_);
    // The same frames, in the same drawing state from one to the next.
    canvas ref(areaw, areah);
    const int refsprite = ref.loadimage(sprite_);
    const std::vector<std::function<void(screen&, int)>> frames{firstframe, laterframe};
    int n = 0;
    for (const auto& frame : frames) {
        ++n;
        frame(*o.scr, sprite);
        o.scr->present();
        frame(ref, refsprite);
        const std::vector<std::uint32_t> want = expected(ref, c.winw, c.winh);
        const windowshot got =
            grabwhen(w, [&](const windowshot& s) { return samepixels(s, want); });
        const std::string name = std::string(c.name) + "-frame" + std::to_string(n);
        writepng(got.px, c.winw, c.winh, artifacts / (name + "-window.png"));
        EXPECT_TRUE(samepixels(got, want)) << name;
        if (HasFailure()) writepng(want, c.winw, c.winh, artifacts / (name + "-expected.png"));
    }
}

// Whole scales only: the GPU's bilinear filter at others is its own.
TEST_P(Scaled, TheRendererShowsWholeScalesAsBlocks) {
    const scalecase& c = GetParam();
    const viewport v(c.winw, c.winh);
    if (v.w % areaw != 0 || v.h % areah != 0) GTEST_SKIP() << "not a whole scale";
    const int k = v.w / areaw;
    opened o = opensdl(title.c_str(), areaw, areah, backend::renderer, sizing{c.scale, false});
    ASSERT_NE(o.scr, nullptr) << o.why;
    const xwindow w = xfind(title);
    ASSERT_NE(w.id, 0u);
    const int sprite = o.scr->loadimage(sprite_);
    firstframe(*o.scr, sprite);
    o.scr->present();
    // The canvas's picture is within a few levels of the renderer's (the
    // backends test holds them to it): here each world px must be a k x k
    // block of one colour, the text pixel for pixel.
    canvas ref(areaw, areah);
    firstframe(ref, ref.loadimage(sprite_));
    const std::vector<std::uint32_t> want = expected(ref, c.winw, c.winh);
    const windowshot got =
        grabwhen(w, [&](const windowshot& s) { return !s.px.empty() && s.px[0] != 0xffffff; });
    ASSERT_EQ(got.px.size(), want.size());
    writepng(got.px, c.winw, c.winh, artifacts / (std::string(c.name) + "-renderer.png"));
    long mixed = 0, text = 0;
    for (int y = 0; y < c.winh; ++y) {
        for (int x = 0; x < c.winw; ++x) {
            const std::size_t i = std::size_t(y) * c.winw + x;
            const int bx = v.x + (x - v.x) / k * k, by = v.y + (y - v.y) / k * k;
            if (x >= v.x && y >= v.y && got.px[i] != got.px[std::size_t(by) * c.winw + bx]) ++mixed;
            if (y < v.y + 40 * k && (got.px[i] & 0xffffff) != (want[i] & 0xffffff)) ++text;
        }
    }
    EXPECT_EQ(mixed, 0) << "window px unlike the rest of their block";
    EXPECT_EQ(text, 0) << "counters' px unlike the canvas's";
}

INSTANTIATE_TEST_SUITE_P(Scales, Scaled,
                         ::testing::Values(
                             // Twice the area on a screen with room for it: blocks of 2 x 2.
                             scalecase{"whole", 2200, 1700, 2, 2048, 1536},
                             // Scale 2 asked, but the screen has room for 1.25 only: 1280 x 960,
                             // fractional, on a 1280 x 1024 screen.
                             scalecase{"fractional", 1280, 1024, 2, 1280, 960},
                             // Below 1: 0.6 gives 614 x 461 (bilinear).
                             scalecase{"below1", 1280, 1024, 0.6, 614, 461}),
                         [](const ::testing::TestParamInfo<scalecase>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
