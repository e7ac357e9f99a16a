// The SDL layer in a real window: a private Xvfb, pictures checked on a
// screenshot of the root window, input sent through XTEST with xdotool and read
// back by polling the platform's queries.
#include "sdl/sdl.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "images/font.h"
#include "startdir.h"
#include "tests/window/display.h"
#include "tests/window/rasteriser.h"
#include "tests/window/xvfb.h"

namespace {
using namespace std::chrono_literals;

constexpr int areaw = 1024;  ///< drawing area, px
constexpr int areah = 768;
const std::string title = "Driftwell sdl_test";

/// Polls `done` until it holds, for at most 5 s.
template <class F>
bool eventually(F done) {
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(2ms);
    }
    return done();
}

image solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    image img;
    img.w = w;
    img.h = h;
    for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {r, g, b, a});
    return img;
}

/// A window, opened afresh for each test on one Xvfb per test program.
class Window : public ondisplay {
protected:
    void SetUp() override {
        usedisplay({"xdotool", "import", "xwininfo", "xprop"});
        if (IsSkipped() || HasFatalFailure()) return;

        const opened& o = o_.emplace(opensdl(title.c_str(), areaw, areah, want_));
        ASSERT_NE(o.dev, nullptr) << o.why;
        s_ = o.scr.get();
        d_ = o.dev.get();
        drawing_ = o.drawing;
        why_ = o.why;
        const xwindow w = xfind(title);
        win_ = w.id;
        ASSERT_NE(win_, 0u) << "no X window titled " << title;
        ASSERT_EQ(w.count, 1) << "more than one window titled " << title;
        left_ = w.left;
        top_ = w.top;
    }

    void TearDown() override {
        // Nothing stays held for the next test.
        if (d_) xdo("mouseup 1 mouseup 2 mouseup 3 keyup v keyup a keyup Escape");
        s_ = nullptr;
        d_ = nullptr;
        o_.reset();
    }

    /// The screen as 8-bit RGB, read through ImageMagick's import.
    struct shot {
        std::vector<unsigned char> px;
        int left = 0, top = 0;  ///< the drawing area's corner on the screen
        /// Pixel (x, y) of the drawing area.
        rgb at(int x, int y) const {
            const std::size_t i = (static_cast<std::size_t>(top + y) * xvfb::width +
                                   static_cast<std::size_t>(left + x)) *
                                  3;
            return {px[i], px[i + 1], px[i + 2]};
        }
    };
    shot grab() const {
        shot s;
        s.px = xscreenshot();
        s.left = left_;
        s.top = top_;
        return s;
    }
    /// A screenshot once `ready` holds on one, within 5 s (what was presented
    /// reaches the screen a moment later).
    template <class F>
    shot grabwhen(F ready) const {
        shot s;
        const bool ok = eventually([&] {
            s = grab();
            return s.px.size() == std::size_t{xvfb::width} * xvfb::height * 3 && ready(s);
        });
        EXPECT_TRUE(ok) << "the expected picture did not appear";
        return s;
    }

    /// Counts the pixels of [x0, x1) x [y0, y1) that are not near `want(x, y)`
    /// and names the first.
    template <class F>
    static ::testing::AssertionResult matches(const shot& s, int x0, int y0, int x1, int y1,
                                              F want) {
        int bad = 0;
        std::ostringstream first;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const rgb got = s.at(x, y);
                if (near(got, want(x, y))) continue;
                if (bad++ == 0)
                    first << "(" << x << "," << y << ") is " << got << ", want " << want(x, y);
            }
        }
        if (bad == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << bad << " pixels differ; first " << first.str();
    }
    static ::testing::AssertionResult box(const shot& s, int x0, int y0, int x1, int y1, rgb c) {
        return matches(s, x0, y0, x1, y1, [c](int, int) { return c; });
    }
    /// The box [x0, x1) x [y0, y1) is `c` and the 1-px ring around it black.
    static ::testing::AssertionResult sprite(const shot& s, int x0, int y0, int x1, int y1, rgb c) {
        return matches(s, x0 - 1, y0 - 1, x1 + 1, y1 + 1, [&](int x, int y) {
            return x >= x0 && x < x1 && y >= y0 && y < y1 ? c : black;
        });
    }
    /// `text` in the font at (x0, y0), scale k: set pixels `c`, the rest black.
    static ::testing::AssertionResult text(const shot& s, const std::string& t, int x0, int y0,
                                           rgb c, int k = 1) {
        const int w = static_cast<int>(t.size()) * font::cellw * k;
        return matches(s, x0, y0, x0 + w + k, y0 + font::cellh * k, [&](int x, int y) {
            const int col = (x - x0) / k, row = (y - y0) / k;
            const std::size_t ch = static_cast<std::size_t>(col / font::cellw);
            if (ch >= t.size()) return black;
            const std::uint8_t* g = font::glyph(static_cast<unsigned char>(t[ch]));
            return g && (g[row] & (0x80 >> (col % font::cellw))) ? c : black;
        });
    }

    /// Draws a known picture with every kind of drawing and checks it on the screen.
    void drawpicture() {
        const int dot = s_->loadimage(solid(16, 16, 255, 255, 255, 255));
        image halves = solid(16, 16, 255, 0, 0, 200);  // left: alpha 200 (kept by mask)
        for (int y = 0; y < 16; ++y) {
            for (int x = 8; x < 16; ++x) {  // right: green, alpha 50 (dropped by mask)
                std::uint8_t* q = &halves.rgba[static_cast<std::size_t>(y * 16 + x) * 4];
                q[0] = 0;
                q[1] = 255;
                q[2] = 0;
                q[3] = 50;
            }
        }
        const int half = s_->loadimage(halves);
        ASSERT_GE(dot, 0);
        ASSERT_GE(half, 0);
        EXPECT_EQ(s_->loadimage(image{}), -1);
        const image shortofpixels{2, 2, std::vector<std::uint8_t>(15)};
        EXPECT_EQ(s_->loadimage(shortofpixels), -1);

        s_->cls();
        // The initial state: mask mode, white, alpha 1, scale 1.
        s_->drawimage(dot, 800, 100);
        s_->drawtext("8", 900, 100);

        s_->setblend(blend::add);
        s_->setcolor(100, 100, 255);
        s_->drawimage(dot, 100, 100);  // one sprite: its colour
        s_->drawimage(dot, 200, 100);  // two, exactly over each other: added, capped
        s_->drawimage(dot, 200, 100);
        s_->setscale(1.5f, 1.5f);
        s_->drawimage(dot, 300, 100);  // 24 x 24, from (288, 88) to (312, 112)
        s_->setscale(1, 1);
        s_->setcolor(200, 100, 50);
        s_->setalpha(0.5f);
        s_->drawimage(dot, 400, 100);  // colour times alpha
        s_->setalpha(1);

        // A streak: a line from (200, 300) to (194, 303) and the pixel at its end.
        s_->setcolor(100, 100, 255);
        s_->drawline(200, 300, 194, 303);
        s_->plot(194, 303);
        s_->drawline(600, 50, 605, 50);  // horizontal: 600..604
        s_->drawline(620, 40, 620, 45);  // vertical: 40..44
        s_->drawline(640, 50, 640, 50);  // zero length: nothing
        // Points: coordinate c lights pixel floor(c + 0.5).
        s_->plot(510.4f, 50.6f);  // (510, 51)
        s_->plot(520.5f, 60.5f);  // (521, 61)
        s_->plot(530.49f, 70);    // (530, 70)
        // Nonsense draws nothing: no such image, coordinates that are not numbers.
        s_->drawimage(-1, 700, 300);
        s_->drawimage(99, 700, 300);
        s_->drawline(std::nanf(""), 300, 710, 310);
        s_->plot(700, std::nanf(""));

        // Mask mode: opaque where alpha >= 0.5, untouched elsewhere; over blue.
        s_->setcolor(0, 0, 200);
        s_->drawimage(dot, 100, 200);
        s_->setblend(blend::mask);
        s_->setcolor(255, 255, 255);
        s_->drawimage(half, 100, 200);
        s_->setalpha(0.4f);  // no source alpha reaches 0.5: nothing at all
        s_->drawimage(dot, 200, 200);
        s_->drawline(190, 220, 210, 220);
        s_->setalpha(1);

        // Text, mask mode in white and additive in blue; other characters skipped.
        const std::string odd = std::string("01") + '\x01' + "23" + '\xc8' + "456789";
        s_->drawtext(odd, 1, 1);
        s_->setblend(blend::add);
        s_->setcolor(100, 100, 255);
        s_->drawtext("0123456789", 1, 20);
        s_->setscale(2, 2);
        s_->drawtext("42", 1, 40);
        s_->setscale(1, 1);
        s_->present();

        const shot s = grabwhen([](const shot& t) { return near(t.at(100, 100), blue); });
        EXPECT_TRUE(sprite(s, 792, 92, 808, 108, white));
        EXPECT_TRUE(text(s, "8", 900, 100, white));
        EXPECT_TRUE(sprite(s, 92, 92, 108, 108, blue));
        EXPECT_TRUE(sprite(s, 192, 92, 208, 108, rgb{200, 200, 255}));
        EXPECT_TRUE(sprite(s, 288, 88, 312, 112, blue));
        EXPECT_TRUE(sprite(s, 392, 92, 408, 108, rgb{100, 50, 25}));

        // The streak: one pixel per column from x 200 down to 194, each lit once,
        // on the nearest row to the exact line, and nothing else around it.
        int lit = 0;
        for (int y = 296; y < 308; ++y) {
            for (int x = 190; x < 205; ++x) {
                const rgb c = s.at(x, y);
                if (near(c, black)) continue;
                ++lit;
                EXPECT_TRUE(near(c, blue)) << "(" << x << "," << y << ") is " << c;
                EXPECT_TRUE(x >= 194 && x <= 200) << "(" << x << "," << y << ") is lit";
                EXPECT_LE(std::abs(2 * (y - 300) - (200 - x)), 1)
                    << "(" << x << "," << y << ") is lit";
            }
        }
        EXPECT_EQ(lit, 7);
        EXPECT_TRUE(near(s.at(200, 300), blue));
        EXPECT_TRUE(near(s.at(194, 303), blue));
        EXPECT_TRUE(sprite(s, 600, 50, 605, 51, blue));
        EXPECT_TRUE(sprite(s, 620, 40, 621, 45, blue));
        EXPECT_TRUE(box(s, 639, 49, 642, 52, black));
        EXPECT_TRUE(box(s, 600, 200, 800, 400, black));
        EXPECT_TRUE(sprite(s, 510, 51, 511, 52, blue));
        EXPECT_TRUE(sprite(s, 521, 61, 522, 62, blue));
        EXPECT_TRUE(sprite(s, 530, 70, 531, 71, blue));

        EXPECT_TRUE(box(s, 92, 192, 100, 208, rgb{255, 0, 0}));
        EXPECT_TRUE(box(s, 100, 192, 108, 208, rgb{0, 0, 200}));
        EXPECT_TRUE(box(s, 188, 188, 212, 224, black));

        EXPECT_TRUE(text(s, "0123456789", 1, 1, white));
        EXPECT_TRUE(text(s, "0123456789", 1, 20, blue));
        EXPECT_TRUE(text(s, "42", 1, 40, blue, 2));
    }

    /// The name of the SDL renderer drawing in the window; "none" for the canvas.
    static std::string renderer() {
        for (Uint32 id = 1; id < 256; ++id) {
            if (SDL_Window* w = SDL_GetWindowFromID(id)) {
                SDL_RendererInfo info{};
                SDL_Renderer* r = SDL_GetRenderer(w);
                return r && SDL_GetRendererInfo(r, &info) == 0 ? info.name : "none";
            }
        }
        return "no window";
    }

    backend want_ = backend::automatic;     ///< the back end SetUp() asks for
    std::optional<opened> o_;               ///< the window, open from SetUp() to TearDown()
    screen* s_ = nullptr;                   ///< its screen
    devices* d_ = nullptr;                  ///< and its devices
    backend drawing_ = backend::automatic;  ///< the back end it got
    std::string why_;
    unsigned long win_ = 0;
    int left_ = 0, top_ = 0;  ///< the drawing area's corner on the screen
};

TEST(OpenSdl, FailsWithOneClearLineWithoutADisplay) {
    // With no display SDL would settle for its invisible "offscreen" driver.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("SDL_VIDEODRIVER");
            const opened o = opensdl("Driftwell", areaw, areah);
            std::fprintf(stderr, "[%s]\n", o.why.c_str());
            _exit(o.dev ? 1 : o.why.empty() || o.why.find('\n') != std::string::npos ? 2 : 3);
        },
        ::testing::ExitedWithCode(3), "\\[cannot open the window: no X11 or Wayland display");
}

TEST(StartDir, MovesToTheFolderOfTheProgram) {
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path("/");
    ASSERT_TRUE(startdir());
    // The test program is found beside us under the name it was started by.
    const std::filesystem::path self = program_invocation_name;
    EXPECT_TRUE(std::filesystem::equivalent(self.filename(), "/proc/self/exe"))
        << std::filesystem::current_path();
    std::filesystem::current_path(before);
}

TEST_F(Window, OpensCentredTitledNotResizableAndBlack) {
    const std::string info = sh("xwininfo -id " + std::to_string(win_));
    EXPECT_EQ(left_, (xvfb::width - areaw) / 2);
    EXPECT_EQ(top_, (xvfb::height - areah) / 2);
    EXPECT_EQ(field(info, "Width: "), std::to_string(areaw));
    EXPECT_EQ(field(info, "Height: "), std::to_string(areah));
    EXPECT_EQ(field(info, "Map State: "), "IsViewable");

    const std::string props = sh("xprop -id " + std::to_string(win_) + " WM_NAME WM_NORMAL_HINTS");
    EXPECT_NE(props.find("WM_NAME(STRING) = \"" + title + "\""), std::string::npos) << props;
    EXPECT_NE(props.find("minimum size: 1024 by 768"), std::string::npos) << props;
    EXPECT_NE(props.find("maximum size: 1024 by 768"), std::string::npos) << props;

    // Cleared and shown on opening: black over the white root window.
    const shot s = grabwhen([](const shot& t) { return near(t.at(0, 0), black); });
    EXPECT_TRUE(box(s, 0, 0, areaw, areah, black));
    EXPECT_TRUE(near(s.at(-1, -1), white)) << "the root around the window is not white";
}

/// One way of drawing: the back end asked for, the SDL render driver named in
/// the environment (SDL's own setting, which wins over the layer's choice), and
/// what should draw then.
struct way {
    const char* name;
    backend want;
    const char* driver;  ///< SDL_RENDER_DRIVER, or nullptr
    backend got;
    const char* sdl;  ///< the SDL renderer expected to draw; "none" for the canvas
};

class Drawing : public Window, public ::testing::WithParamInterface<way> {
protected:
    void SetUp() override {
        if (GetParam().driver) setenv("SDL_RENDER_DRIVER", GetParam().driver, 1);
        want_ = GetParam().want;
        Window::SetUp();
    }
    void TearDown() override {
        Window::TearDown();
        unsetenv("SDL_RENDER_DRIVER");
    }
};

TEST_P(Drawing, SpritesLinesPointsAndText) {
    ASSERT_EQ(drawing_, GetParam().got) << why_;
    ASSERT_EQ(renderer(), GetParam().sdl) << why_;
    drawpicture();
}

TEST_P(Drawing, StateOutlastsClsAndPresent) {
    const int dot = s_->loadimage(solid(4, 4, 255, 255, 255, 255));
    s_->setblend(blend::add);
    s_->setcolor(50, 60, 70);
    s_->setscale(2, 3);
    s_->cls();
    s_->present();
    s_->cls();
    s_->drawimage(dot, 500, 400);  // 8 x 12 from (496, 394)
    s_->drawimage(dot, 500, 400);
    s_->present();
    const shot s = grabwhen([](const shot& t) { return !near(t.at(500, 400), black); });
    EXPECT_TRUE(sprite(s, 496, 394, 504, 406, rgb{100, 120, 140}));
}

// The CPU canvas; SDL's OpenGL renderer, for machines with a GPU; SDL's
// software renderer, its fallback; and the software renderer again when the
// environment names it, which the automatic choice obeys.
INSTANTIATE_TEST_SUITE_P(
    Backends, Drawing,
    ::testing::Values(way{"Canvas", backend::canvas, nullptr, backend::canvas, "none"},
                      way{"OpenGl", backend::renderer, nullptr, backend::renderer, "opengl"},
                      way{"SoftwareRenderer", backend::renderer, "software", backend::renderer,
                          "software"},
                      way{"NamedInTheEnvironment", backend::automatic, "software",
                          backend::renderer, "software"}),
    [](const ::testing::TestParamInfo<way>& i) { return i.param.name; });

TEST_F(Window, ChoosesTheCanvasWhenTheOnlyOpenGlRunsOnTheCpu) {
    // Xvfb offers no direct rendering: its only OpenGL is Mesa's llvmpipe, as
    // the server tells before any OpenGL is loaded.
    EXPECT_EQ(drawing_, backend::canvas) << why_;
    EXPECT_NE(why_.find("no direct rendering"), std::string::npos) << why_;
    EXPECT_EQ(renderer(), "none");
}

/// A choice of back end made in a process of its own, and what it must leave
/// loaded there.
struct choice {
    const char* what;
    backend want;
    const char* variable;  ///< set to `value` beforehand, unless nullptr
    const char* value;
    /// Matches "[back end|the rasteriser loaded, if any|why]".
    const char* expect;
};

class Choice : public ondisplay {
protected:
    void SetUp() override { usedisplay({"xdotool"}); }
};

TEST_F(Choice, NoSoftwareRasteriserStaysLoadedWhenTheCanvasIsChosen) {
    // Each choice in a new process: another test may have loaded OpenGL in this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const choice cases[] = {
        {"automatic on Xvfb", backend::automatic, nullptr, nullptr,
         "\\[canvas\\|\\|.*no direct rendering"},
        {"the canvas asked for", backend::canvas, nullptr, nullptr, "\\[canvas\\|\\|"},
        // Where the environment steers OpenGL, OpenGL itself is asked, and its
        // rasteriser stays: what the cases above are spared, as the check sees.
        {"Mesa's driver named", backend::automatic, "GALLIUM_DRIVER", "llvmpipe",
         "\\[canvas\\|[^|]+ llvmpipe threads\\|.*OpenGL is llvmpipe"},
        {"the renderer asked for", backend::renderer, nullptr, nullptr,
         "\\[renderer\\|[^|]+\\|.*opengl"},
    };
    for (const choice& k : cases) {
        EXPECT_EXIT(
            {
                if (k.variable) setenv(k.variable, k.value, 1);
                const opened o = opensdl(title.c_str(), areaw, areah, k.want);
                std::fprintf(stderr, "[%s|%s|%s]\n", nameof(o.drawing),
                             rasteriser(getpid()).c_str(), o.why.c_str());
                std::fflush(stderr);
                _exit(o.dev ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), k.expect)
            << k.what;
    }
}

TEST_F(Window, ShowsThePictureAgainWhenUncovered) {
    const int dot = s_->loadimage(solid(16, 16, 255, 255, 255, 255));
    s_->cls();
    s_->drawimage(dot, 300, 300);
    s_->present();
    grabwhen([](const shot& t) { return near(t.at(300, 300), white); });

    // Covered by a white window and uncovered (the X server leaves the white
    // there): the area must be shown again, though most of it has not changed
    // since the last frame.
    ASSERT_TRUE(xcover(server_->display(), left_ + 200, top_ + 200, 300, 300));
    d_->keydown(vk::escape);  // takes in the window's events
    s_->cls();
    s_->drawimage(dot, 300, 300);
    s_->present();
    const shot s = grabwhen([](const shot& t) { return near(t.at(250, 250), black); });
    EXPECT_TRUE(sprite(s, 292, 292, 308, 308, white));
    EXPECT_TRUE(box(s, 200, 200, 280, 280, black));
}

TEST_F(Window, ReadsKeysButtonsAndPointer) {
    // Before the pointer has moved over the window the position is (0, 0); a
    // key going down and up marks that every earlier event has been taken in.
    ASSERT_TRUE(xdo("keydown a"));
    ASSERT_TRUE(eventually([&] { return d_->keydown(65); }));
    ASSERT_TRUE(xdo("keyup a"));
    ASSERT_TRUE(eventually([&] { return !d_->keydown(65); }));
    EXPECT_EQ(d_->mousex(), 0);
    EXPECT_EQ(d_->mousey(), 0);

    ASSERT_TRUE(xdo("mousemove " + std::to_string(left_ + 100) + " " + std::to_string(top_ + 50)));
    EXPECT_TRUE(eventually([&] { return d_->mousex() == 100 && d_->mousey() == 50; }))
        << d_->mousex() << "," << d_->mousey();

    const struct {
        const char* name;  ///< xdotool's key name
        int vk;
    } keys[] = {{"v", 86}, {"Escape", 27}, {"a", 65},    {"z", 90},
                {"0", 48}, {"5", 53},      {"space", 32}};
    for (const auto& k : keys) {
        ASSERT_TRUE(xdo(std::string("keydown ") + k.name));
        EXPECT_TRUE(eventually([&] { return d_->keydown(k.vk); })) << k.name;
        ASSERT_TRUE(xdo(std::string("keyup ") + k.name));
        EXPECT_TRUE(eventually([&] { return !d_->keydown(k.vk); })) << k.name;
    }

    const struct {
        int x;  ///< X button: 1 left, 2 middle, 3 right
        int button;
    } buttons[] = {{1, 1}, {3, 2}, {2, 3}};
    for (const auto& b : buttons) {
        ASSERT_TRUE(xdo("mousedown " + std::to_string(b.x)));
        EXPECT_TRUE(eventually([&] { return d_->mousedown(b.button); })) << b.button;
        ASSERT_TRUE(xdo("mouseup " + std::to_string(b.x)));
        EXPECT_TRUE(eventually([&] { return !d_->mousedown(b.button); })) << b.button;
    }
}

/// Presses the left button in the window, drags it out, releases it there and
/// moves on; the position follows only while the button is held.
void dragout(devices& p, int left, int top) {
    ASSERT_TRUE(xdo("mousemove " + std::to_string(left + 100) + " " + std::to_string(top + 100)));
    ASSERT_TRUE(eventually([&] { return p.mousex() == 100 && p.mousey() == 100; }));
    ASSERT_TRUE(xdo("mousedown 1"));
    ASSERT_TRUE(eventually([&] { return p.mousedown(1); }));

    // Outside, above-left and below-right: still reported, past the edges.
    ASSERT_TRUE(xdo("mousemove 10 20"));
    EXPECT_TRUE(eventually([&] { return p.mousex() == 10 - left && p.mousey() == 20 - top; }))
        << p.mousex() << "," << p.mousey();
    ASSERT_TRUE(xdo("mousemove 1270 1010"));
    const int fx = 1270 - left, fy = 1010 - top;
    EXPECT_TRUE(eventually([&] { return p.mousex() == fx && p.mousey() == fy; }))
        << p.mousex() << "," << p.mousey();

    // The release outside arrives too.
    ASSERT_TRUE(xdo("mouseup 1"));
    EXPECT_TRUE(eventually([&] { return !p.mousedown(1); }));

    // With no button held, moving outside leaves the last position.
    ASSERT_TRUE(xdo("mousemove 30 30"));
    ASSERT_TRUE(xdo("keydown a"));  // taken in after the motion, if any came
    ASSERT_TRUE(eventually([&] { return p.keydown(65); }));
    EXPECT_EQ(p.mousex(), fx);
    EXPECT_EQ(p.mousey(), fy);
}

TEST_F(Window, HoldsThePointerWhileAButtonIsDown) {
    dragout(*d_, left_, top_);
}

// The same with SDL's own capture while a button is held turned off: the
// platform captures the mouse itself.
class WindowWithoutAutoCapture : public Window {
protected:
    void SetUp() override {
        setenv("SDL_MOUSE_AUTO_CAPTURE", "0", 1);
        Window::SetUp();
    }
    void TearDown() override {
        Window::TearDown();
        unsetenv("SDL_MOUSE_AUTO_CAPTURE");
    }
};

TEST_F(WindowWithoutAutoCapture, HoldsThePointerWhileAButtonIsDown) {
    dragout(*d_, left_, top_);
}

TEST_F(Window, FocusLostAndGainedReleaseEverything) {
    ASSERT_TRUE(xdo("mousemove " + std::to_string(left_ + 100) + " " + std::to_string(top_ + 100)));
    ASSERT_TRUE(xdo("mousedown 1 keydown v"));
    ASSERT_TRUE(eventually([&] { return d_->mousedown(1) && d_->keydown(86); }))
        << d_->mousedown(1) << d_->keydown(86) << " at " << d_->mousex() << "," << d_->mousey();

    // Switched away from, with the button and key still held.
    ASSERT_TRUE(xfocus(server_->display(), 0));
    EXPECT_TRUE(eventually([&] { return !d_->mousedown(1) && !d_->keydown(86); }));

    // A button pressed while in the background counts...
    ASSERT_TRUE(xdo("mouseup 1 mousedown 3"));
    ASSERT_TRUE(eventually([&] { return d_->mousedown(2); }));
    // ...until the window is switched back to.
    ASSERT_TRUE(xfocus(server_->display(), win_));
    EXPECT_TRUE(eventually([&] { return !d_->mousedown(2); }));
    EXPECT_EQ(d_->mousex(), 100);  // the position stays
    EXPECT_EQ(d_->mousey(), 100);
}

// Counts the close requests SDL passes on.
int closes = 0;
int countcloses(void*, SDL_Event* e) {
    if (e->type == SDL_QUIT ||
        (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_CLOSE)) {
        ++closes;
    }
    return 0;
}

TEST_F(Window, IgnoresTheCloseBox) {
    closes = 0;
    SDL_AddEventWatch(countcloses, nullptr);
    ASSERT_TRUE(xclose(server_->display(), win_));
    // SDL turns the request into SDL_WINDOWEVENT_CLOSE and SDL_QUIT.
    const bool seen = eventually([&] {
        d_->keydown(27);
        return closes >= 2;
    });
    SDL_DelEventWatch(countcloses, nullptr);
    ASSERT_TRUE(seen) << "the close request never arrived";

    const std::string info = sh("xwininfo -id " + std::to_string(win_));
    EXPECT_EQ(field(info, "Map State: "), "IsViewable");
    const int dot = s_->loadimage(solid(8, 8, 255, 255, 255, 255));
    s_->cls();
    s_->drawimage(dot, 50, 50);
    s_->present();
    const shot s = grabwhen([](const shot& t) { return near(t.at(50, 50), white); });
    EXPECT_TRUE(sprite(s, 46, 46, 54, 54, white));
}

TEST_F(Window, InterruptAndTerminateStillEndTheProgram) {
    // SDL's own handlers would turn them into an ignored SDL_QUIT.
    for (const int sig : {SIGINT, SIGTERM}) {
        EXPECT_EXIT(
            {
                raise(sig);
                _exit(0);
            },
            ::testing::KilledBySignal(sig), "")
            << sig;
    }
}

TEST_F(Window, TheFirstQueryAfterTheClockIsReadTakesInWhatArrived) {
    // The frame loop reads the clock last before each present, so the next
    // frame's first query is the one that takes in what arrived meanwhile,
    // however few queries the frame before made. An event put straight into
    // SDL's queue stands for one that arrived from the X server.
    ASSERT_FALSE(d_->keydown(65));
    for (int i = 0; i < 3; ++i) d_->keydown(65);  // a frame with no particles asks this few
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_A;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    // Longer than the least time between two looks at the queue.
    std::this_thread::sleep_for(5ms);
    ASSERT_FALSE(d_->keydown(65)) << "taken in on a query that was to skip the queue";
    d_->millisecs();
    EXPECT_TRUE(d_->keydown(65));
}

TEST_F(Window, ClockCountsMilliseconds) {
    const std::uint32_t t0 = d_->millisecs();
    d_->delay(20);
    const std::uint32_t t1 = d_->millisecs();
    EXPECT_GE(t1 - t0, 20u);
    d_->delay(0);
    d_->delay(-5);
}

}  // namespace
