// The two drawing back ends side by side: the same frames drawn through SDL's
// renderer (OpenGL, on Mesa's llvmpipe under Xvfb) and through the CPU canvas
// in real windows, compared on screenshots. Lines, points and text must match
// pixel for pixel; filtered sprites by the histogram of channel differences.
// The screenshots, and the differences x 32, are left as PNG files in
// backends-artifacts/ in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

#include "images/bmp.h"
#include "images/font.h"
#include "loop/draw.h"
#include "sdl/sdl.h"
#include "tests/window/display.h"
#include "tests/window/xvfb.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int areaw = 1024;  ///< drawing area, px
constexpr int areah = 768;
const std::string title = "Driftwell backends_test";
const fs::path artifacts = DRIFTWELL_ARTIFACTS;

/// The drawing area as 8-bit RGB, from a screenshot.
struct screenshot {
    std::vector<unsigned char> px;  ///< areaw * areah * 3
    rgb at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * areaw + x) * 3;
        return {px[i], px[i + 1], px[i + 2]};
    }
    bool operator==(const screenshot&) const = default;
};

/// Where the frames draw; the rest of the area stays black.
struct band {
    int first, last;  ///< rows
};
constexpr band textrows{0, 40};       ///< the counters
constexpr band streakrows{60, 200};   ///< streaks: lines and their end points
constexpr band maskrows{200, 250};    ///< the first frame's opaque sprites
constexpr band sparserows{250, 560};  ///< sprites, apart and overlapping
constexpr band heaprows{600, 768};    ///< a heap of 1000 sprites
bool insprites(int y) {
    return (y >= sparserows.first && y < sparserows.last) ||
           (y >= heaprows.first && y < heaprows.last);
}

/// A settled-looking frame: particle positions, fractional, fixed by the seed.
struct scene {
    struct particle {
        float x, y, ox, oy;
    };
    std::vector<particle> sparse, heap, streaks;
};
scene makescene() {
    std::mt19937 rng(2024);
    auto real = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    };
    scene s;
    for (int i = 0; i < 60; ++i) s.sparse.push_back({real(30, 994), real(280, 530), 0, 0});
    for (int i = 0; i < 1000; ++i) s.heap.push_back({real(10, 1014), real(630, 740), 0, 0});
    for (int i = 0; i < 300; ++i) {
        const float x = real(20, 1004), y = real(90, 170);
        s.streaks.push_back({x, y, x + real(-3, 3), y + real(-3, 3)});
    }
    return s;
}

/// The first frame of a run: the initial, opaque mode throughout.
void firstframe(screen& s, int blob) {
    s.cls();
    for (int i = 0; i < 12; ++i) s.drawimage(blob, 40.0f + 80 * i, 220.0f + (i % 3));
    s.drawline(20, 245, 1000, 241);
    s.plot(1010, 243);
    s.drawtext("0", 1, 1);
    s.drawtext("16", 1, 20);
    s.drawtext("Driftwell !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", 100, 20);
    // Text off the pixel grid, scaled and mirrored. (Not with pixel centres
    // exactly on glyph cell edges, as mirrored text at half pixels would put
    // them: there the renderer reads the neighbouring glyph of its atlas.)
    s.setscale(1.5f, 1.25f);
    s.drawtext("0123456789", 500.3f, 2.6f);
    s.setscale(-1, 1);
    s.drawtext("Driftwell", 800.3f, 1.7f);
    s.setscale(2.7f, 0.9f);
    s.drawtext("1000 16", 600.7f, 24.2f);
    s.setscale(1, 1);
}

/// A frame of the heap: sprites, streaks and the counters, as Driftwell draws
/// them (the counters inherit the particles' additive blue).
void heapframe(screen& s, int blob, const scene& sc) {
    s.cls();
    auto sprite = [&](const scene::particle& p) {
        particlepen(s);
        drawsprite(s, p.x, p.y, blob);
    };
    for (const auto& p : sc.sparse) sprite(p);
    for (const auto& p : sc.heap) sprite(p);
    for (const auto& p : sc.streaks) {
        particlepen(s);
        drawstreak(s, p.x, p.y, p.ox, p.oy);
    }
    s.drawtext("1000", 1, 1);
    s.drawtext("17", 1, 20);
}

/// Writes the area to a PNG file (through ImageMagick); false if it could not.
bool writepng(const screenshot& p, const fs::path& path) {
    const fs::path raw = fs::path(path).replace_extension(".rgb");
    {
        std::ofstream out(raw, std::ios::binary);
        out.write(reinterpret_cast<const char*>(p.px.data()),
                  static_cast<std::streamsize>(p.px.size()));
        if (!out) return false;
    }
    const std::string cmd = "convert -size " + std::to_string(areaw) + "x" + std::to_string(areah) +
                            " -depth 8 'rgb:" + raw.string() + "' '" + path.string() + "'";
    int status = 0;
    sh(cmd + " 2>&1", &status);
    fs::remove(raw);
    return status == 0;
}

class Backends : public ondisplay {
protected:
    void SetUp() override {
        usedisplay({"xdotool", "import", "convert", "xwininfo"});
        if (IsSkipped() || HasFatalFailure()) return;
        unsetenv("SDL_RENDER_DRIVER");
        unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
        std::optional<image> b = loadbmp(DRIFTWELL_SOURCE_DIR "/assets/blob.bmp");
        ASSERT_TRUE(b) << "cannot read assets/blob.bmp";
        blob_ = *b;
        fs::create_directories(artifacts);
    }

    /// Opens a window drawing with back end `b`, runs `frames` (each given the
    /// screen and the sprite, each ending in present()) and returns a
    /// screenshot after each.
    std::vector<screenshot> run(backend b,
                                const std::vector<std::function<void(screen&, int)>>& frames) {
        std::vector<screenshot> shots;
        opened o = opensdl(title.c_str(), areaw, areah, b);
        EXPECT_NE(o.scr, nullptr) << o.why;
        if (!o.scr) return shots;
        EXPECT_EQ(o.drawing, b) << o.why;
        std::printf("%s: %s\n", nameof(b), o.why.c_str());
        const xwindow w = xfind(title);
        EXPECT_NE(w.id, 0u) << "no X window titled " << title;
        left_ = w.left;
        top_ = w.top;

        const int sprite = o.scr->loadimage(blob_);
        EXPECT_GE(sprite, 0);
        screenshot previous = grab();
        for (const auto& frame : frames) {
            frame(*o.scr, sprite);
            o.scr->present();
            previous = settle(previous);
            shots.push_back(previous);
        }
        return shots;
    }

    /// The drawing area from a screenshot of the root window.
    screenshot grab() const {
        const std::vector<unsigned char> raw = xscreenshot();
        screenshot p;
        if (raw.size() != std::size_t{xvfb::width} * xvfb::height * 3) return p;
        p.px.resize(std::size_t{areaw} * areah * 3);
        for (int y = 0; y < areah; ++y) {
            const std::size_t from = (static_cast<std::size_t>(top_ + y) * xvfb::width + left_) * 3;
            std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(from), areaw * 3,
                        p.px.begin() + static_cast<std::ptrdiff_t>(y) * areaw * 3);
        }
        return p;
    }

    /// A screenshot once the presented frame has reached the screen: unlike
    /// `before` and the same on two grabs in a row (within 5 s).
    screenshot settle(const screenshot& before) const {
        const auto until = std::chrono::steady_clock::now() + 5s;
        screenshot last = grab();
        while (std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(50ms);
            screenshot now = grab();
            if (!now.px.empty() && now == last && !(now == before)) return now;
            last = std::move(now);
        }
        ADD_FAILURE() << "the frame never settled on the screen";
        return last;
    }

    image blob_;
    int left_ = 0, top_ = 0;  ///< the drawing area's corner on the screen
};

/// Compares two pictures pixel for pixel on the rows where `exact(y)` holds,
/// naming the first few differences.
::testing::AssertionResult samepixels(const screenshot& a, const screenshot& b,
                                      const std::function<bool(int)>& exact) {
    int bad = 0;
    std::ostringstream first;
    for (int y = 0; y < areah; ++y) {
        if (!exact(y)) continue;
        for (int x = 0; x < areaw; ++x) {
            const rgb p = a.at(x, y), q = b.at(x, y);
            if (p.r == q.r && p.g == q.g && p.b == q.b) continue;
            if (bad++ < 5) first << " (" << x << "," << y << ") " << p << " vs " << q;
        }
    }
    if (bad == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bad << " pixels differ:" << first.str();
}

/// Both pictures and their difference x 32 as PNG files named after `name`.
void keep(const screenshot& renderer, const screenshot& canvas, const std::string& name) {
    screenshot diff = renderer;
    for (std::size_t i = 0; i < diff.px.size(); ++i) {
        diff.px[i] = static_cast<unsigned char>(
            std::min(255, 32 * std::abs(int(renderer.px[i]) - int(canvas.px[i]))));
    }
    EXPECT_TRUE(writepng(renderer, artifacts / (name + "-renderer.png")));
    EXPECT_TRUE(writepng(canvas, artifacts / (name + "-canvas.png")));
    EXPECT_TRUE(writepng(diff, artifacts / (name + "-difference.png")));
}

/// Prints the histogram of channel differences between a and b over every
/// pixel either lit on the rows where `compared(y)` holds, and checks it: mean
/// under 1 level, 99.9 % within 4 levels, and (nearly) the same pixels lit.
void closeenough(const screenshot& a, const screenshot& b,
                 const std::function<bool(int)>& compared) {
    std::array<long, 10> hist{};  ///< differences 0..8, then 9 and over
    long n = 0, within4 = 0, lit = 0, litboth = 0;
    double sum = 0;
    for (int y = 0; y < areah; ++y) {
        if (!compared(y)) continue;
        for (int x = 0; x < areaw; ++x) {
            const rgb p = a.at(x, y), q = b.at(x, y);
            const bool on = p.r || p.g || p.b, oq = q.r || q.g || q.b;
            if (!on && !oq) continue;
            ++lit;
            if (on && oq) ++litboth;
            for (const int d : {std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) {
                ++hist[static_cast<std::size_t>(std::min(d, 9))];
                sum += d;
                within4 += d <= 4;
                ++n;
            }
        }
    }
    ASSERT_GT(n, 0);
    std::printf("sprite channels compared: %ld (%ld pixels lit, %ld by both back ends)\n", n, lit,
                litboth);
    std::printf("difference  count      share\n");
    for (std::size_t d = 0; d < hist.size(); ++d) {
        std::printf("%-10s  %-9ld  %.5f\n", (std::to_string(d) + (d == 9 ? "+" : "")).c_str(),
                    hist[d], double(hist[d]) / double(n));
    }
    const double mean = sum / double(n), share4 = double(within4) / double(n);
    std::printf("mean %.4f levels; within 4 levels: %.5f\n", mean, share4);
    EXPECT_LT(mean, 1.0);
    EXPECT_GE(share4, 0.999);
    EXPECT_GT(double(litboth) / double(lit), 0.999) << "sprites cover different pixels";
}

TEST_F(Backends, DrawTheFirstFrameAlikeInTheOpaqueMode) {
    const std::vector<std::function<void(screen&, int)>> frames{
        [](screen& p, int blob) { firstframe(p, blob); }};
    const std::vector<screenshot> r = run(backend::renderer, frames);
    const std::vector<screenshot> c = run(backend::canvas, frames);
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(c.size(), 1u);
    keep(r[0], c[0], "first");
    // Opaque sprites at whole pixels at scale 1, where every texel lands on a
    // pixel centre, and everything else: pixel for pixel.
    EXPECT_TRUE(samepixels(r[0], c[0], [](int) { return true; }));
    // Not a blank pair: the counter "0" is there, white.
    const std::uint8_t* zero = font::glyph('0');
    int set = 0;
    for (int y = 0; y < font::cellh; ++y) {
        for (int x = 0; x < font::cellw; ++x) {
            if (zero[y] & (0x80 >> x)) set += c[0].at(1 + x, 1 + y).r == 255;
        }
    }
    EXPECT_GT(set, 10) << "no white counter";
}

TEST_F(Backends, DrawTheHeapStreaksAndCountersAlike) {
    const scene sc = makescene();
    // The first frame, then the heap: the canvas must also clear and show again
    // what the first frame drew.
    const std::vector<std::function<void(screen&, int)>> frames{
        [](screen& p, int blob) { firstframe(p, blob); },
        [&sc](screen& p, int blob) { heapframe(p, blob, sc); }};
    const std::vector<screenshot> r = run(backend::renderer, frames);
    const std::vector<screenshot> c = run(backend::canvas, frames);
    ASSERT_EQ(r.size(), 2u);
    ASSERT_EQ(c.size(), 2u);
    keep(r[1], c[1], "heap");

    // Streaks, counters and the black between: pixel for pixel.
    EXPECT_TRUE(samepixels(r[1], c[1], [](int y) { return !insprites(y); }));

    // Sprites: by the histogram of their differences.
    closeenough(r[1], c[1], insprites);
}

// Any other image, scale, colour and alpha, filtered exactly where drawn: the
// sprite and a hard-edged square, scaled up and down, mirrored, tinted, faded.
TEST_F(Backends, DrawOtherScalesColoursAndAlphasAlike) {
    image square{6, 6, {}};
    for (int i = 0; i < 36; ++i) {
        const auto v = static_cast<std::uint8_t>(i * 7);
        square.rgba.insert(square.rgba.end(), {255, v, static_cast<std::uint8_t>(255 - v), 255});
    }
    const std::vector<std::function<void(screen&, int)>> frames{[&square](screen& p, int blob) {
        p.cls();
        const int sq = p.loadimage(square);
        const struct {
            float sx, sy;
            int r, g, b;
            float alpha;
        } looks[] = {{1.0f, 1.0f, 255, 255, 255, 1.0f}, {0.7f, 0.7f, 100, 100, 255, 1.0f},
                     {2.3f, 1.9f, 255, 128, 40, 0.8f},  {-1.5f, 1.5f, 100, 100, 255, 1.0f},
                     {1.5f, -2.0f, 30, 200, 90, 0.5f},  {3.7f, 3.1f, 255, 255, 255, 0.3f}};
        p.setblend(blend::add);
        float x = 60;
        for (const auto& l : looks) {
            p.setscale(l.sx, l.sy);
            p.setcolor(l.r, l.g, l.b);
            p.setalpha(l.alpha);
            p.drawimage(blob, x + 0.37f, 150.71f);
            p.drawimage(blob, x + 20.13f, 170.29f);  // overlapping the first
            p.drawimage(sq, x + 0.61f, 400.18f);
            p.drawimage(sq, x + 5.5f, 600.5f);  // edges on pixel centres
            x += 160;
        }
        p.setscale(1, 1);
        p.setalpha(1);
    }};
    const std::vector<screenshot> r = run(backend::renderer, frames);
    const std::vector<screenshot> c = run(backend::canvas, frames);
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(c.size(), 1u);
    keep(r[0], c[0], "looks");
    closeenough(r[0], c[0], [](int) { return true; });
}

}  // namespace
