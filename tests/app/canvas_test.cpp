// The CPU canvas without a window: its pixels against plain references (a
// double-precision bilinear filter, the shared pixel rules, the font), and its
// kernels against each other.
#include "canvas/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "images/bmp.h"
#include "images/disc.h"
#include "images/font.h"

namespace {

constexpr std::uint32_t black = 0xff000000u;

struct rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const rgb&) const = default;
};
std::ostream& operator<<(std::ostream& o, rgb c) {
    return o << '(' << c.r << ',' << c.g << ',' << c.b << ')';
}
rgb split(std::uint32_t p) {
    return {static_cast<int>(p >> 16 & 255), static_cast<int>(p >> 8 & 255),
            static_cast<int>(p & 255)};
}
rgb at(const canvas& c, int x, int y) {
    return split(c.at(x, y));
}

image solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    image img{w, h, {}};
    for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {r, g, b, a});
    return img;
}

/// Every texel different and none black: red counts across, green down, blue
/// mixes both.
image ramp(int w, int h) {
    image img{w, h, {}};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            img.rgba.insert(img.rgba.end(), {static_cast<std::uint8_t>(x * 255 / (w - 1)),
                                             static_cast<std::uint8_t>(y * 255 / (h - 1)),
                                             static_cast<std::uint8_t>(x * 13 + y * 21 + 1), 255});
        }
    }
    return img;
}

image sprite() {
    std::optional<image> blob = loadbmp(DRIFTWELL_SOURCE_DIR "/assets/blob.bmp");
    return blob ? *blob : disc();
}

/// Whether every pixel of c is black, and the first one that is not.
::testing::AssertionResult allblack(const canvas& c) {
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            if (c.at(x, y) != black) {
                return ::testing::AssertionFailure()
                       << "(" << x << "," << y << ") is " << at(c, x, y);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

/// What a w x h image drawn additively centred on (x, y) at scale (sx, sy)
/// with colour and alpha adds to each pixel, computed plainly in double
/// precision: pixel centres inside the quad sample the image bilinearly at
/// texel coordinate (centre - quad edge) / scale - 0.5, clamped at the edges.
struct reference {
    int x0 = 0, y0 = 0;      ///< first pixel covered
    int w = 0, h = 0;        ///< pixels covered
    std::vector<double> px;  ///< per covered pixel, r g b contributions 0..255
};
reference bilinear(const image& img, double x, double y, double sx, double sy, rgb colour,
                   double alpha) {
    const double qw = img.w * sx, qh = img.h * sy;
    const double left = x - qw / 2, top = y - qh / 2;
    reference ref;
    ref.x0 = static_cast<int>(std::ceil(left - 0.5));
    ref.y0 = static_cast<int>(std::floor(top - 0.5)) + 1;
    ref.w = static_cast<int>(std::ceil(left + qw - 0.5)) - ref.x0;
    ref.h = static_cast<int>(std::floor(top + qh - 0.5)) + 1 - ref.y0;
    auto texel = [&](int i, int j, int c) {
        i = std::clamp(i, 0, img.w - 1);
        j = std::clamp(j, 0, img.h - 1);
        return static_cast<double>(img.rgba[(static_cast<std::size_t>(j) * img.w + i) * 4 + c]);
    };
    for (int py = ref.y0; py < ref.y0 + ref.h; ++py) {
        const double v = (py + 0.5 - top) / sy - 0.5;
        const int j = static_cast<int>(std::floor(v));
        const double fy = v - j;
        for (int px = ref.x0; px < ref.x0 + ref.w; ++px) {
            const double u = (px + 0.5 - left) / sx - 0.5;
            const int i = static_cast<int>(std::floor(u));
            const double fx = u - i;
            double t[4];
            for (int c = 0; c < 4; ++c) {
                t[c] = (1 - fy) * ((1 - fx) * texel(i, j, c) + fx * texel(i + 1, j, c)) +
                       fy * ((1 - fx) * texel(i, j + 1, c) + fx * texel(i + 1, j + 1, c));
            }
            const double a = t[3] / 255 * alpha;
            ref.px.push_back(t[0] * colour.r / 255 * a);
            ref.px.push_back(t[1] * colour.g / 255 * a);
            ref.px.push_back(t[2] * colour.b / 255 * a);
        }
    }
    return ref;
}

std::vector<kernel> supported() {
    std::vector<kernel> out;
    for (kernel k : allkernels) {
        if (canvas::supports(k)) out.push_back(k);
    }
    return out;
}

TEST(Canvas, StartsBlackAndClsKeepsTheDrawingState) {
    canvas c(40, 30);
    EXPECT_TRUE(allblack(c));
    const int dot = c.loadimage(solid(4, 4, 255, 255, 255, 255));
    ASSERT_GE(dot, 0);
    c.setblend(blend::add);
    c.setcolor(50, 60, 70);
    c.setscale(2, 3);
    c.drawimage(dot, 20, 15);
    c.cls();
    EXPECT_TRUE(allblack(c));
    c.drawimage(dot, 20, 15);  // 8 x 12 from (16, 9), still in colour, added
    c.drawimage(dot, 20, 15);
    for (int y = 8; y < 22; ++y) {
        for (int x = 15; x < 25; ++x) {
            const bool in = x >= 16 && x < 24 && y >= 9 && y < 21;
            EXPECT_EQ(at(c, x, y), (in ? rgb{100, 120, 140} : rgb{})) << x << "," << y;
        }
    }
}

TEST(Canvas, RefusesImagesItCannotDraw) {
    canvas c(8, 8);
    EXPECT_EQ(c.loadimage(image{}), -1);
    EXPECT_EQ(c.loadimage(image{2, 2, std::vector<std::uint8_t>(15)}), -1);
    EXPECT_EQ(c.loadimage(image{-1, 2, {}}), -1);
    EXPECT_EQ(c.loadimage(solid(1, 1, 1, 2, 3, 4)), 0);
    c.setblend(blend::add);
    c.drawimage(-1, 4, 4);  // no such images: nothing
    c.drawimage(1, 4, 4);
    c.drawimage(0, std::nanf(""), 4);
    c.drawimage(0, 4, INFINITY);
    c.setscale(NAN, 1);
    c.drawimage(0, 4, 4);
    EXPECT_TRUE(allblack(c));
}

// A sprite at fractional positions against the double-precision reference.
// Both ways of drawing it are covered: the particle's case (whole-pixel size,
// drawn from pre-filtered copies at 1/16 px phases) and any other size
// (filtered as drawn). Either way the canvas keeps 8-bit filter weights and
// rounds each product as the renderer does, so it stays within a few levels
// of the exact figure, and on average well under one.
TEST(Canvas, SpriteAtAFractionalPositionMatchesABilinearReference) {
    const image blob = sprite();
    const image smooth = ramp(9, 7);
    const struct {
        const char* what;
        const image* img;
        float sx, sy;
        rgb colour;
        float alpha;
    } cases[] = {
        {"the particle", &blob, 1.5f, 1.5f, {100, 100, 255}, 1.0f},
        {"a ramp, whole-pixel size", &smooth, 2.0f, 3.0f, {255, 255, 255}, 1.0f},
        {"a ramp, any size", &smooth, 2.37f, 1.71f, {200, 150, 255}, 0.6f},
        {"the particle, any size", &blob, 1.53f, 1.47f, {100, 100, 255}, 1.0f},
    };
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(20, 60);
    for (const auto& k : cases) {
        for (int trial = 0; trial < 20; ++trial) {
            const float x = pos(rng), y = pos(rng);
            canvas c(80, 80);
            const int img = c.loadimage(*k.img);
            c.setblend(blend::add);
            c.setcolor(k.colour.r, k.colour.g, k.colour.b);
            c.setalpha(k.alpha);
            c.setscale(k.sx, k.sy);
            c.drawimage(img, x, y);
            const reference ref = bilinear(*k.img, x, y, k.sx, k.sy, k.colour, k.alpha);
            double sum = 0, worst = 0;
            int n = 0;
            for (int py = 0; py < 80; ++py) {
                for (int px = 0; px < 80; ++px) {
                    const bool in =
                        px >= ref.x0 && px < ref.x0 + ref.w && py >= ref.y0 && py < ref.y0 + ref.h;
                    const rgb got = at(c, px, py);
                    const int got3[3] = {got.r, got.g, got.b};
                    for (int ch = 0; ch < 3; ++ch) {
                        const double want =
                            in ? ref.px[(static_cast<std::size_t>(py - ref.y0) * ref.w +
                                         (px - ref.x0)) *
                                            3 +
                                        ch]
                               : 0.0;
                        const double d = std::abs(got3[ch] - want);
                        sum += d;
                        worst = std::max(worst, d);
                        ++n;
                    }
                }
            }
            EXPECT_LT(worst, 2.5) << k.what << " at " << x << "," << y;
            EXPECT_LT(sum / n, 0.2) << k.what << " at " << x << "," << y;
        }
    }
}

// At the phases the pre-filtered copies are made for (every 1/16 px), drawing
// from them is exactly filtering in place, mirrored or not.
TEST(Canvas, CopiesAtTheirOwnPhasesAreExactlyTheFilteredSprite) {
    const image blob = sprite();
    for (const float scale : {1.5f, -1.5f, 2.0f}) {
        canvas copies(400, 300), exact(400, 300);
        exact.usestamps(false);
        for (canvas* c : {&copies, &exact}) {
            const int img = c->loadimage(blob);
            c->setblend(blend::add);
            c->setcolor(100, 100, 255);
            c->setalpha(0.8f);
            c->setscale(scale, scale);
            const float half = 16 * std::abs(scale);
            for (int k = 0; k < 16; ++k) {
                // The first covered column's centre k/16 px right of the quad's
                // left edge; the first covered row's (k + 1)/16 px below the top.
                const float x = 20.5f + 24 * k - k / 16.0f + half;
                const float y = 20.5f + 16 * k - (k + 1) / 16.0f + half;
                c->drawimage(img, x, y);
                c->drawimage(img, x + 0.03125f,
                             y + 150);  // between phases: both ways roughly alike
            }
        }
        int far = 0;
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 400; ++x) {
                if (y < 150) {
                    ASSERT_EQ(copies.at(x, y), exact.at(x, y))
                        << "(" << x << "," << y << ") at scale " << scale;
                } else {
                    const rgb a = at(copies, x, y), b = at(exact, x, y);
                    far += std::max(
                               {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 3;
                }
            }
        }
        EXPECT_EQ(far, 0) << "scale " << scale;
    }
}

// A copy past the middle phase that is the mirror image of one before it (as
// a symmetric sprite's are, mirrored or not) is kept once and read mirrored; an
// image without such symmetry keeps every copy. A copy whose every pixel has
// as much green as red (the particle's blue) is kept in 16 bits a pixel. Every
// way, and with every kernel, each phase draws exactly the image filtered there.
TEST(Canvas, SharedAndPackedCopiesDrawExactlyTheFilteredImage) {
    const rgb blue{100, 100, 255}, orange{200, 100, 50};
    const struct {
        const char* what;
        image img;
        float scale;
        rgb colour;
        int copies;  ///< kept at most, of the 256 phases drawn
        int bytes;   ///< a pixel of a copy
    } cases[] = {
        {"the particle", sprite(), 1.5f, blue, 81, 2},
        {"the particle mirrored", sprite(), -1.5f, blue, 81, 2},
        {"the particle in orange", sprite(), 1.5f, orange, 81, 4},
        {"a ramp", ramp(9, 7), 2.0f, blue, 289, 4},
    };
    for (const kernel kern : supported()) {
        for (const auto& k : cases) {
            const int w = static_cast<int>(k.img.w * std::abs(k.scale));
            const int h = static_cast<int>(k.img.h * std::abs(k.scale));
            canvas copies(17 * (w + 2), 17 * (h + 2)), exact(17 * (w + 2), 17 * (h + 2));
            copies.usekernels(kern);
            exact.usestamps(false);
            for (canvas* c : {&copies, &exact}) {
                const int img = c->loadimage(k.img);
                c->setblend(blend::add);
                c->setcolor(k.colour.r, k.colour.g, k.colour.b);
                c->setscale(k.scale, k.scale);
                // Phase (i, j): the first covered column's centre i/16 px right
                // of the quad's left edge, the first covered row's (j + 1)/16 px
                // below its top.
                for (int j = 0; j < 16; ++j) {
                    for (int i = 0; i < 16; ++i) {
                        const float x = (w + 2.0f) * i + 1.5f - i / 16.0f + w / 2.0f;
                        const float y = (h + 2.0f) * j + 1.5f - (j + 1) / 16.0f + h / 2.0f;
                        c->drawimage(img, x, y);
                    }
                }
            }
            for (int y = 0; y < copies.height(); ++y) {
                for (int x = 0; x < copies.width(); ++x) {
                    ASSERT_EQ(copies.at(x, y), exact.at(x, y))
                        << k.what << " (" << x << "," << y << ") with " << nameof(kern);
                }
            }
            // A mirror image's partner is made even where it is not drawn.
            const std::size_t copy = static_cast<std::size_t>(w) * h * k.bytes;
            if (k.copies == 81) {
                EXPECT_EQ(copies.stampbytes(), 81 * copy) << k.what;
            } else {
                EXPECT_GE(copies.stampbytes(), 256 * copy) << k.what;
            }
        }
    }
}

TEST(Canvas, OverlappingSpritesAddUpToAFullChannel) {
    canvas c(64, 64);
    const int dot = c.loadimage(solid(16, 16, 255, 255, 255, 255));
    c.setblend(blend::add);
    c.setcolor(100, 100, 255);
    c.drawimage(dot, 32, 32);
    EXPECT_EQ(at(c, 32, 32), (rgb{100, 100, 255}));
    c.drawimage(dot, 32, 32);
    EXPECT_EQ(at(c, 32, 32), (rgb{200, 200, 255}));
    c.drawimage(dot, 32, 32);
    EXPECT_EQ(at(c, 32, 32), (rgb{255, 255, 255}));
    EXPECT_EQ(c.at(32, 32), 0xffffffffu);
    EXPECT_EQ(at(c, 23, 32), rgb{});
}

// A sprite, a line and a string across each edge, and beyond it, show exactly
// the part of what a larger canvas shows there; wholly outside, nothing, and
// no row counts as changed. (Positions and sizes are exact in binary, so the
// two canvases compute the same sample positions to the last bit.)
TEST(Canvas, ClipsAtEveryEdgeAndDrawsNothingOffScreen) {
    constexpr int w = 60, h = 40, margin = 30;
    const image blob = sprite();
    const struct {
        float x, y;
    } spots[] = {{0.375f, 20.625f}, {-10.25f, 17.125f}, {59.75f, 11.375f},  {70.125f, 30.5f},
                 {30.5f, 0.25f},    {25.375f, -12.75f}, {31.625f, 39.875f}, {28.25f, 49.375f},
                 {-1.5f, -2.5f},    {61.5f, 41.5f}};
    for (const bool stamped : {true, false}) {
        for (const auto& s : spots) {
            canvas small(w, h), large(w + 2 * margin, h + 2 * margin);
            for (canvas* c : {&small, &large}) {
                const float dx = c == &large ? margin : 0;
                const int img = c->loadimage(blob);
                c->setblend(blend::add);
                c->setcolor(100, 100, 255);
                const float scale = stamped ? 1.5f : 1.328125f;  // 48 or 42.5 px
                c->setscale(scale, scale);
                c->drawimage(img, s.x + dx, s.y + dx);
                c->setscale(1, 1);
                c->drawline(s.x + dx - 20, s.y + dx - 7, s.x + dx + 20, s.y + dx + 9);
                c->drawtext("W#", s.x + dx - 6, s.y + dx - 8);
            }
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    ASSERT_EQ(small.at(x, y), large.at(x + margin, y + margin))
                        << "(" << x << "," << y << ") with the sprite at " << s.x << "," << s.y;
                }
            }
        }
    }

    canvas c(w, h);
    const int img = c.loadimage(blob);
    c.takechanged();
    c.setblend(blend::add);
    c.setscale(1.5f, 1.5f);
    for (const auto& s : {std::pair{-24.1f, 20.0f},
                          {84.1f, 20.0f},
                          {30.0f, -24.1f},
                          {30.0f, 64.1f},
                          {-1e9f, 1e9f}}) {
        c.drawimage(img, s.first, s.second);
        c.drawline(s.first, s.second, s.first, s.second + 5);
        c.plot(s.first, s.second);
        c.drawtext("X", s.first, s.second);
    }
    EXPECT_TRUE(allblack(c));
    EXPECT_TRUE(c.takechanged().rows.empty());
}

/// The pixels pixels::line lights from (x1, y1) to (x2, y2), and the end pixel
/// that the streak drawing plots.
std::set<std::pair<int, int>> streak(float x1, float y1, float x2, float y2) {
    int ax, ay, bx, by;
    pixels::pixelof(x1, ax);
    pixels::pixelof(y1, ay);
    pixels::pixelof(x2, bx);
    pixels::pixelof(y2, by);
    std::set<std::pair<int, int>> lit;
    pixels::line(ax, ay, bx, by, [&](int x, int y) { lit.insert({x, y}); });
    lit.insert({bx, by});
    return lit;
}

TEST(Canvas, LinesAndPointsLightThePixelsOfTheSharedRules) {
    const struct {
        float x1, y1, x2, y2;
    } lines[] = {
        {200 - 170, 300 - 270, 194 - 170, 303 - 270},  // the streak of a particle
        {10, 10, 15, 10},                              // across
        {5, 5, 5, 12},                                 // down
        {40.4f, 20.6f, 40.4f, 20.6f},                  // zero length: its end pixel only
        {50.5f, 40.5f, 30.49f, 5.5f},                  // steep, halves rounding up
        {59, 0, 0, 44},                                // corner to corner
    };
    for (const blend mode : {blend::add, blend::mask}) {
        for (const auto& l : lines) {
            canvas c(60, 45);
            c.setblend(mode);
            c.setcolor(100, 100, 255);
            c.drawline(l.x1, l.y1, l.x2, l.y2);
            c.plot(l.x2, l.y2);
            const auto lit = streak(l.x1, l.y1, l.x2, l.y2);
            for (int y = 0; y < 45; ++y) {
                for (int x = 0; x < 60; ++x) {
                    EXPECT_EQ(at(c, x, y), (lit.count({x, y}) ? rgb{100, 100, 255} : rgb{}))
                        << "(" << x << "," << y << ") line " << l.x1 << "," << l.y1 << " to "
                        << l.x2 << "," << l.y2;
                }
            }
        }
    }

    // Additive pens add colour x alpha, capped; mask pens paint, whatever lies under.
    canvas c(8, 8);
    c.setblend(blend::add);
    c.setcolor(200, 100, 40);
    c.setalpha(0.5f);  // 128 of 255
    c.plot(3, 3);
    EXPECT_EQ(at(c, 3, 3), (rgb{100, 50, 20}));
    c.setalpha(1);
    c.plot(3, 3);
    EXPECT_EQ(at(c, 3, 3), (rgb{255, 150, 60}));
    c.setblend(blend::mask);
    c.setcolor(1, 2, 3);
    c.setalpha(0.7f);
    c.drawline(3, 3, 5, 3);
    EXPECT_EQ(at(c, 3, 3), (rgb{1, 2, 3}));
    EXPECT_EQ(at(c, 4, 3), (rgb{1, 2, 3}));
    EXPECT_EQ(at(c, 5, 3), rgb{});
    c.setalpha(0.4f);  // mask mode below alpha 0.5 draws nothing
    c.plot(6, 6);
    c.drawline(0, 0, 7, 0);
    EXPECT_EQ(at(c, 6, 6), rgb{});
    EXPECT_EQ(at(c, 2, 0), rgb{});
    c.plot(NAN, 1);  // not a number: nothing
    c.drawline(1, 1, 1, NAN);
    EXPECT_EQ(at(c, 1, 1), rgb{});
}

/// Whether `text` in the font at (x0, y0), scale k, shows `on` on set pixels
/// and `off` elsewhere, within [x0, x0 + span) x [y0, y0 + 16 k).
::testing::AssertionResult showstext(const canvas& c, const std::string& text, int x0, int y0,
                                     rgb on, rgb off, int k = 1) {
    for (int y = y0; y < y0 + font::cellh * k; ++y) {
        for (int x = x0; x < x0 + static_cast<int>(text.size()) * font::cellw * k; ++x) {
            const int col = (x - x0) / k, row = (y - y0) / k;
            const auto ch = static_cast<unsigned char>(text[static_cast<std::size_t>(col / 8)]);
            const std::uint8_t* g = font::glyph(ch);
            const rgb want = g && (g[row] & (0x80 >> (col % 8))) ? on : off;
            if (at(c, x, y) != want) {
                return ::testing::AssertionFailure()
                       << "(" << x << "," << y << ") is " << at(c, x, y) << ", want " << want;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(Canvas, DrawsGlyphsInBothModes) {
    canvas c(200, 80);
    const int grey = c.loadimage(solid(200, 80, 255, 255, 255, 255));
    c.setblend(blend::add);
    c.setcolor(20, 20, 20);
    c.drawimage(grey, 100, 40);  // (20, 20, 20) under everything

    // Mask mode (the initial state): set pixels white and opaque, the rest
    // untouched; characters outside 32..127 skipped without advancing.
    canvas fresh(200, 80);
    fresh.drawtext(std::string("0") + '\x01' + "9" + '\xc8' + "~", 1, 1);
    EXPECT_TRUE(showstext(fresh, "09~", 1, 1, {255, 255, 255}, {}));

    c.setblend(blend::mask);
    c.setcolor(255, 255, 255);
    c.drawtext("Driftwell", 1, 1);
    EXPECT_TRUE(showstext(c, "Driftwell", 1, 1, {255, 255, 255}, {20, 20, 20}));
    c.setcolor(0, 0, 0);
    c.drawtext("Driftwell", 1, 1);  // paints, even black
    EXPECT_TRUE(showstext(c, "Driftwell", 1, 1, {0, 0, 0}, {20, 20, 20}));

    // Additive: colour x alpha added; the pen advances 8 px x the scale.
    c.setblend(blend::add);
    c.setcolor(100, 100, 255);
    c.drawtext("1000", 1, 20);
    EXPECT_TRUE(showstext(c, "1000", 1, 20, {120, 120, 255}, {20, 20, 20}));
    c.setalpha(0.5f);
    c.setscale(2, 2);
    c.drawtext("-17", 40, 40);
    EXPECT_TRUE(showstext(c, "-17", 40, 40, {70, 70, 148}, {20, 20, 20}, 2));
}

TEST(Canvas, ScalesAndMirrors) {
    const image img = ramp(6, 4);
    auto texel = [&](int i, int j) {
        const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(j) * img.w + i) * 4];
        return rgb{p[0], p[1], p[2]};
    };
    const struct {
        float sx, sy;
        int k;  ///< whole pixels per texel
        bool mx, my;
    } cases[] = {{1, 1, 1, false, false}, {-1, 1, 1, true, false}, {1, -1, 1, false, true},
                 {-1, -1, 1, true, true}, {3, 3, 3, false, false}, {-3, 3, 3, true, false}};
    for (const auto& t : cases) {
        canvas c(40, 40);
        const int id = c.loadimage(img);
        c.setblend(blend::add);
        c.setscale(t.sx, t.sy);
        c.drawimage(id, 20, 20);
        // Centred on (20, 20); at k px a texel, each texel's middle pixel shows
        // it exactly (the middle of a 3-px run sits on the texel's centre).
        const int x0 = 20 - img.w * t.k / 2, y0 = 20 - img.h * t.k / 2;
        for (int j = 0; j < img.h; ++j) {
            for (int i = 0; i < img.w; ++i) {
                const int ti = t.mx ? img.w - 1 - i : i, tj = t.my ? img.h - 1 - j : j;
                EXPECT_EQ(at(c, x0 + i * t.k + t.k / 2, y0 + j * t.k + t.k / 2), texel(ti, tj))
                    << "scale " << t.sx << "," << t.sy << " texel " << ti << "," << tj;
            }
        }
        EXPECT_EQ(at(c, x0 - 1, y0), rgb{});
        EXPECT_EQ(at(c, x0 + img.w * t.k, y0), rgb{});
        EXPECT_NE(at(c, x0 + img.w * t.k - 1, y0 + img.h * t.k - 1), rgb{});
        EXPECT_EQ(at(c, x0, y0 + img.h * t.k), rgb{});
    }
    // Mirrored text reads backwards.
    canvas c(40, 20);
    c.setscale(-1, 1);
    c.drawtext("L", 20, 2);  // from x 12 to 20, mirrored
    canvas d(40, 20);
    d.drawtext("L", 12, 2);
    for (int y = 0; y < 20; ++y) {
        for (int x = 12; x < 20; ++x) EXPECT_EQ(c.at(x, y), d.at(12 + 19 - x, y)) << x << "," << y;
    }
}

TEST(Canvas, MultipliesByColourAndAlpha) {
    canvas c(32, 32);
    const int id = c.loadimage(solid(4, 4, 200, 100, 50, 128));
    c.setblend(blend::add);
    c.setcolor(255, 128, 64);
    c.setalpha(0.5f);
    c.drawimage(id, 10, 10);
    // Colour (200, 50, 13) (rounded products), times alpha 128 x 128 / 255 = 64.
    EXPECT_EQ(at(c, 10, 10), (rgb{50, 13, 3}));
    c.setalpha(0);
    c.drawimage(id, 10, 10);
    EXPECT_EQ(at(c, 10, 10), (rgb{50, 13, 3}));
}

// Mask mode draws a filtered pixel opaque where its filtered alpha reaches 0.5
// (128) and leaves it alone elsewhere; below alpha 0.5 it draws nothing.
TEST(Canvas, MaskModeCutsAtHalfAlpha) {
    image two{2, 1, {255, 0, 0, 255, 0, 0, 255, 0}};  // opaque red, transparent blue
    canvas c(300, 8);
    c.setblend(blend::add);
    c.setcolor(0, 60, 0);
    const int under = c.loadimage(solid(300, 8, 255, 255, 255, 255));
    const int id = c.loadimage(two);
    c.drawimage(under, 150, 4);  // green under everything
    c.setblend(blend::mask);
    c.setcolor(255, 255, 255);
    c.setscale(128, 1);  // 256 px wide from x 22: each pixel a step of 1/128 texel
    c.drawimage(id, 150, 4);
    // The texel centres fall between pixels 85 and 86 and between 213 and 214;
    // between them alpha falls from 255 to 0, below 128 from pixel 150 on.
    int drawn = 0;
    for (int x = 22; x < 278; ++x) {
        const rgb p = at(c, x, 4);
        if (p == rgb{0, 60, 0}) continue;
        ++drawn;
        EXPECT_LT(x, 150) << x;
        EXPECT_EQ(p.g, 0) << x;
        EXPECT_NEAR(p.r + p.b, 255, 1) << x << ": straight colours mixed, not weighted by alpha";
    }
    EXPECT_EQ(drawn, 150 - 22);
    EXPECT_EQ(at(c, 21, 4), (rgb{0, 60, 0}));

    c.setalpha(0.49f);
    c.setscale(1, 1);
    c.drawimage(c.loadimage(solid(4, 4, 255, 255, 255, 255)), 10, 4);
    EXPECT_EQ(at(c, 10, 4), (rgb{0, 60, 0}));
}

/// What changed, as patches of rows [y0, y1) whose changed columns [x0, x1)
/// are the same, top to bottom and left to right: easier to read than masks.
struct patch {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const patch&) const = default;
};
std::ostream& operator<<(std::ostream& o, const patch& p) {
    return o << "[" << p.x0 << "," << p.x1 << ")x[" << p.y0 << "," << p.y1 << ")";
}
std::vector<patch> patches(const changedrows& changed) {
    std::vector<patch> out;
    std::uint64_t above = 0;
    int y1 = -1;
    for (const changedrows::row& r : changed.rows) {
        const bool grows = r.y == y1 && r.runs == above;
        changed.columns(r.runs, [&](int x0, int x1) {
            if (grows) {
                for (patch& p : out) {
                    if (p.y1 == r.y && p.x0 == x0) p.y1 = r.y + 1;
                }
            } else {
                out.push_back({x0, r.y, x1, r.y + 1});
            }
        });
        above = r.runs;
        y1 = r.y + 1;
    }
    return out;
}

// What a window must show again: the rows drawn on or cleared, each with its
// changed runs of 16 columns (on a 1024-px-wide area), not whole rows.
TEST(Canvas, TakeChangedGivesTheRowsAndRunsDrawnOnOrCleared) {
    canvas c(200, 100);
    ASSERT_EQ(c.chunk(), 16);
    const changedrows& first = c.takechanged();
    EXPECT_EQ(first.width, 200);
    EXPECT_EQ(first.chunk, 16);
    EXPECT_EQ(patches(first), (std::vector<patch>{{0, 0, 200, 100}}));  // all new
    EXPECT_TRUE(c.takechanged().rows.empty());
    c.cls();  // nothing drawn since the start: nothing to clear
    EXPECT_TRUE(c.takechanged().rows.empty());

    const int dot = c.loadimage(solid(4, 4, 255, 255, 255, 255));
    c.setblend(blend::add);
    c.drawimage(dot, 10, 10);  // columns and rows 8..11
    c.drawimage(dot, 32, 24);  // columns 30..33, rows 22..25: in two runs
    c.plot(150, 40);
    c.drawtext("8", 20, 90);  // columns 20..27, rows 90..99, clipped at 100
    c.drawline(0, 60, 5, 63);
    EXPECT_EQ(patches(c.takechanged()), (std::vector<patch>{{0, 8, 16, 12},
                                                            {16, 22, 48, 26},
                                                            {144, 40, 160, 41},
                                                            {0, 60, 16, 63},
                                                            {16, 90, 32, 100}}));
    c.drawimage(dot, 10, 13);  // rows 11..14
    EXPECT_EQ(patches(c.takechanged()), (std::vector<patch>{{0, 11, 16, 15}}));
    c.cls();  // everything drawn since the last cls
    EXPECT_EQ(patches(c.takechanged()), (std::vector<patch>{{0, 8, 16, 15},
                                                            {16, 22, 48, 26},
                                                            {144, 40, 160, 41},
                                                            {0, 60, 16, 63},
                                                            {16, 90, 32, 100}}));
    EXPECT_TRUE(allblack(c));
    c.cls();
    EXPECT_TRUE(c.takechanged().rows.empty());

    // On a wider area the runs are wider, 64 to a row at most.
    canvas wide(2000, 10);
    ASSERT_EQ(wide.chunk(), 32);
    wide.takechanged();
    wide.plot(1999, 5);
    EXPECT_EQ(patches(wide.takechanged()), (std::vector<patch>{{1984, 5, 2000, 6}}));

    // Drawing into the caller's pixels: unknown to begin with, so all changed
    // and all cleared by the first cls. The cls writes no pixel: each is made
    // black as drawing touches it, or when the canvas is settled (within the
    // width only); until then the canvas reads black all the same.
    std::vector<std::uint32_t> px(64 * 20, 0x12345678u);
    canvas d(50, 20);
    d.takechanged();  // its own pixels, forgotten
    d.drawinto(px.data(), 64);
    EXPECT_EQ(patches(d.takechanged()), (std::vector<patch>{{0, 0, 50, 20}}));
    d.cls();
    EXPECT_EQ(patches(d.takechanged()), (std::vector<patch>{{0, 0, 50, 20}}));
    EXPECT_TRUE(allblack(d));
    EXPECT_EQ(px[49], 0x12345678u);
    d.plot(40, 3);  // makes black the run it lies in, columns 32..47 of row 3
    EXPECT_EQ(px[3 * 64 + 32], black);
    EXPECT_EQ(px[3 * 64 + 48], 0x12345678u);
    d.settle();
    EXPECT_EQ(px[49], black);
    EXPECT_EQ(px[50], 0x12345678u) << "beyond the width, inside the pitch";

    // The same from the start, without pixels of its own first.
    std::vector<std::uint32_t> given(64 * 20, 0x12345678u);
    canvas e(50, 20, given.data(), 64);
    EXPECT_EQ(e.pixels(), given.data());
    EXPECT_EQ(patches(e.takechanged()), (std::vector<patch>{{0, 0, 50, 20}}));
    e.cls();
    e.settle();
    EXPECT_TRUE(allblack(e));
    EXPECT_EQ(given[49], black);
    EXPECT_EQ(given[50], 0x12345678u);
}

// Frame after frame, as the program draws into a window's surface: sprites
// move, overlap, leave the area and go, streaks and a counter among them, and
// some frames draw nothing. Each frame's pixels are those of the same frame
// drawn on a fresh canvas, and a window that copies only the changed runs
// takechanged() gives, once the canvas is settled, shows exactly them.
TEST(Canvas, EachFrameIsAFullRedrawAndItsChangedRowsShowIt) {
    constexpr int w = 300, h = 200, pitch = 320;
    const image blob = sprite();
    std::mt19937 rng(77);
    auto real = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    };
    struct thing {
        float x, y, vx, vy;
        bool sprite;
    };
    std::vector<thing> things;
    for (int i = 0; i < 40; ++i) {
        // A quarter in a clump in the middle, overlapping.
        const bool clump = i % 4 == 0;
        things.push_back({clump ? real(140, 160) : real(-30, w + 30),
                          clump ? real(90, 110) : real(-30, h + 30), real(-6, 6), real(-6, 6),
                          i % 5 != 0});
    }
    std::vector<std::uint32_t> surface(std::size_t{pitch} * h, 0xdeadbeefu);  // unknown pixels
    std::vector<std::uint32_t> window(surface.size(), 0x01020304u);           // what is shown
    canvas live(w, h);
    live.drawinto(surface.data(), pitch);
    const int img = live.loadimage(blob);
    for (int frame = 0; frame < 80; ++frame) {
        canvas fresh(w, h);
        const int fimg = fresh.loadimage(blob);
        live.cls();
        const bool empty = frame % 25 == 24;
        for (canvas* c : {&live, &fresh}) {
            if (empty) break;
            for (const thing& t : things) {
                c->setblend(blend::add);
                c->setcolor(100, 100, 255);
                if (t.sprite) {
                    c->setscale(1.5f, 1.5f);
                    c->drawimage(c == &live ? img : fimg, t.x, t.y);
                    c->setscale(1, 1);
                } else {
                    c->drawline(t.x, t.y, t.x - 3 * t.vx, t.y - 3 * t.vy);
                    c->plot(t.x - 3 * t.vx, t.y - 3 * t.vy);
                }
            }
            c->drawtext(std::to_string(frame * 37), 1, 1);
        }
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(live.at(x, y), fresh.at(x, y))
                    << "(" << x << "," << y << ") frame " << frame;
            }
        }

        std::vector<int> covered(surface.size(), 0);
        live.settle();
        const changedrows& changed = live.takechanged();
        for (const changedrows::row& r : changed.rows) {
            ASSERT_TRUE(r.y >= 0 && r.y < h && r.runs) << r.y;
            changed.columns(r.runs, [&](int x0, int x1) {
                ASSERT_TRUE(x0 >= 0 && x0 < x1 && x1 <= w) << x0 << "," << x1 << " row " << r.y;
                for (int x = x0; x < x1; ++x) {
                    const std::size_t i = static_cast<std::size_t>(r.y) * pitch + x;
                    window[i] = surface[i];
                    ASSERT_EQ(++covered[i], 1) << "runs overlap at (" << x << "," << r.y << ")";
                }
            });
        }
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * pitch + x;
                ASSERT_EQ(window[i], surface[i]) << "(" << x << "," << y << ") frame " << frame;
                ASSERT_EQ(window[i], fresh.at(x, y)) << "(" << x << "," << y << ") frame " << frame;
            }
        }

        // On to the next frame: everything moves; now and then one goes.
        for (thing& t : things) {
            t.x += t.vx;
            t.y += t.vy;
        }
        if (frame % 3 == 0 && !things.empty()) things.erase(things.begin() + frame % things.size());
    }
}

// The kernels of k (one of supported()'s).
const kernelset& kernelsof(kernel k) {
    switch (k) {
#if DRIFTWELL_X86
        case kernel::sse2:
            return sse2kernels;
        case kernel::avx2:
            return avx2kernels;
#endif
#if DRIFTWELL_WASMSIMD
        case kernel::simd128:
            return simd128kernels;
#endif
        default:
            return scalarkernels;
    }
}

// Each kernel's adds against sums worked out byte by byte, at every width from
// none to past two of the widest registers plus a tail, forwards and backwards,
// from 32- and 16-bit pixels, down and up the target. The sources end where the
// block does, so that a read past either end shows under the sanitizers; the
// target's pixels around the block must stay as they were.
TEST(Canvas, KernelsAddEveryWidthAsCappedSums) {
    constexpr int h = 3, margin = 3;
    std::mt19937 rng(5);
    auto word = [&] { return static_cast<std::uint32_t>(rng()); };
    auto capped = [](std::uint32_t a, std::uint32_t b) {
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t s = (a >> shift & 255) + (b >> shift & 255);
            out |= std::min(s, 255u) << shift;
        }
        return out;
    };
    for (const kernel k : supported()) {
        const kernelset& set = kernelsof(k);
        for (int w = 0; w <= 2 * 8 + 7; ++w) {
            for (const bool packed : {false, true}) {
                for (const bool backwards : {false, true}) {
                    for (const bool up : {false, true}) {
                        const std::size_t n = static_cast<std::size_t>(w) * h;
                        std::vector<std::uint32_t> wide(n);
                        std::vector<std::uint16_t> narrow(n);
                        for (std::uint32_t& p : wide) p = word() & 0xffffff;
                        for (std::uint16_t& p : narrow) p = static_cast<std::uint16_t>(word());
                        const int pitch = w + 2 * margin;
                        std::vector<std::uint32_t> target(static_cast<std::size_t>(pitch) * h);
                        for (std::uint32_t& p : target) p = word();
                        std::vector<std::uint32_t> expected = target;
                        // Source pixel (x, y) of the block, widened.
                        auto source = [&](int x, int y) {
                            const std::size_t i =
                                static_cast<std::size_t>(y) * w +
                                static_cast<std::size_t>(backwards ? w - 1 - x : x);
                            if (!packed) return wide[i];
                            const std::uint32_t r = narrow[i] >> 8, b = narrow[i] & 255u;
                            return r << 16 | r << 8 | b;
                        };
                        for (int y = 0; y < h; ++y) {
                            const int row = up ? h - 1 - y : y;
                            for (int x = 0; x < w; ++x) {
                                std::uint32_t& p =
                                    expected[static_cast<std::size_t>(row) * pitch + margin + x];
                                p = capped(p, source(x, y));
                            }
                        }
                        std::uint32_t* dst = target.data() + (up ? (h - 1) * pitch : 0) + margin;
                        const std::ptrdiff_t dpitch = up ? -pitch : pitch;
                        const std::ptrdiff_t start = backwards && w > 0 ? w - 1 : 0;
                        if (packed) {
                            (backwards ? set.addpackedbackwards : set.addpacked)(
                                dst, dpitch, narrow.data() + start, w, w, h);
                        } else {
                            (backwards ? set.addbackwards : set.addblock)(
                                dst, dpitch, wide.data() + start, w, w, h);
                        }
                        EXPECT_EQ(target, expected)
                            << nameof(k) << ", width " << w << (packed ? ", 16-bit" : ", 32-bit")
                            << (backwards ? ", backwards" : "") << (up ? ", up" : "");
                    }
                }
            }
        }
    }
}

// Random scenes, drawn once with each kernel the processor has: the same
// pixels, the same changed rows.
TEST(Canvas, EveryKernelGivesTheSamePixels) {
    const std::vector<kernel> kernels = supported();
    ASSERT_FALSE(kernels.empty());
    EXPECT_TRUE(canvas::supports(kernel::scalar));
#if defined(__x86_64__)
    EXPECT_TRUE(canvas::supports(kernel::sse2));
#endif
#if defined(__wasm_simd128__)
    EXPECT_TRUE(canvas::supports(kernel::simd128));
    EXPECT_EQ(canvas::best(), kernel::simd128);
#endif
    const image blob = sprite(), pattern = ramp(7, 5);
    for (int scene = 0; scene < 6; ++scene) {
        std::vector<std::vector<std::uint32_t>> pictures;
        std::vector<std::vector<changedrows::row>> changed;
        for (const kernel k : kernels) {
            std::mt19937 rng(100 + scene);
            auto real = [&](float lo, float hi) {
                return std::uniform_real_distribution<float>(lo, hi)(rng);
            };
            auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
            canvas c(301, 203);
            ASSERT_TRUE(c.usekernels(k)) << nameof(k);
            EXPECT_EQ(c.kernels(), k);
            const int ids[] = {c.loadimage(blob), c.loadimage(pattern)};
            for (int i = 0; i < 600; ++i) {
                switch (pick(8)) {
                    case 0:
                        c.setblend(pick(4) ? blend::add : blend::mask);
                        break;
                    case 1:
                        if (pick(2)) {
                            c.setcolor(pick(256), pick(256), pick(256));
                        } else {
                            c.setcolor(100, 100, 255);  // the particle's, kept in 16 bits
                        }
                        c.setalpha(real(0, 1));
                        break;
                    case 2: {
                        const float s[] = {1.5f, 1.5f, 1.0f, -2.0f, real(0.5f, 3)};
                        c.setscale(s[pick(5)], s[pick(5)]);
                        break;
                    }
                    case 3:
                        c.drawline(real(-20, 320), real(-20, 220), real(-20, 320), real(-20, 220));
                        break;
                    case 4:
                        c.plot(real(-2, 303), real(-2, 205));
                        break;
                    case 5:
                        c.drawtext("0123 abc", real(-30, 310), real(-20, 210));
                        break;
                    default:
                        c.drawimage(ids[pick(2)], real(-40, 340), real(-40, 240));
                        break;
                }
                if (i == 300) c.cls();
            }
            c.settle();
            pictures.emplace_back(c.pixels(), c.pixels() + 301 * 203);
            const changedrows& rows = c.takechanged();
            changed.emplace_back(rows.rows.begin(), rows.rows.end());
        }
        for (std::size_t i = 1; i < kernels.size(); ++i) {
            EXPECT_TRUE(pictures[i] == pictures[0]) << nameof(kernels[i]) << " differs from "
                                                    << nameof(kernels[0]) << " in scene " << scene;
            EXPECT_EQ(changed[i], changed[0]);
        }
    }
}

}  // namespace
