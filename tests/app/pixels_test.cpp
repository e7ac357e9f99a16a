// The pixel rules every drawing back end shares, checked without a window.
#include "pixels/pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

using pixel = std::pair<int, int>;

// Collects the pixels in the order line() reports them, so comparisons with a list check the order
// too.
std::vector<pixel> lit(int ax, int ay, int bx, int by) {
    std::vector<pixel> out;
    pixels::line(ax, ay, bx, by, [&](int x, int y) { out.emplace_back(x, y); });
    return out;
}

// Halves go to the higher pixel on both sides of zero: 0.5 gives 1 and -0.5 gives 0. Values past
// 16384 either way, positive infinity included, stop at that limit.
TEST(Pixels, CoordinatesNameThePixelWhoseCentreIsNearest) {
    const struct {
        float c;
        int p;
    } cases[] = {
        {0.0f, 0},
        {0.49f, 0},
        {0.5f, 1},
        {-0.5f, 0},
        {-0.51f, -1},
        {10.5f, 11},
        {530.49f, 530},
        {-3.0f, -3},
        {1e9f, 16384},
        {-1e9f, -16384},
        {std::numeric_limits<float>::infinity(), 16384},
    };
    for (const auto& k : cases) {
        // Starts at a value no case expects, so a pixelof() that returns true without writing
        // fails.
        int p = 12345;
        ASSERT_TRUE(pixels::pixelof(k.c, p)) << k.c;
        EXPECT_EQ(p, k.p) << k.c;
    }
    // NaN has no nearest pixel: the call returns false and leaves p alone.
    int p = 7;
    EXPECT_FALSE(pixels::pixelof(std::nanf(""), p));
    EXPECT_EQ(p, 7);
}

TEST(Pixels, LinesLightFromTheStartUpToButNotTheEnd) {
    // The streak of a particle at (200, 300) that moved from (198, 301): one
    // pixel a column, nearest the exact line (where it passes half-way between
    // two rows, the row it is heading for), the far end left to plot().
    EXPECT_EQ(lit(200, 300, 194, 303),
              (std::vector<pixel>{
                  {200, 300}, {199, 301}, {198, 301}, {197, 302}, {196, 302}, {195, 303}}));
    EXPECT_EQ(lit(600, 50, 605, 50),
              (std::vector<pixel>{{600, 50}, {601, 50}, {602, 50}, {603, 50}, {604, 50}}));
    EXPECT_EQ(lit(620, 45, 620, 40),
              (std::vector<pixel>{{620, 45}, {620, 44}, {620, 43}, {620, 42}, {620, 41}}));
    EXPECT_EQ(lit(0, 0, 3, 3), (std::vector<pixel>{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_TRUE(lit(640, 50, 640, 50).empty());
}

TEST(Pixels, LinesTakeOneStepAlongTheLongerAxisEachPixel) {
    // Every direction and slope: as many pixels as the longer axis is long,
    // each next to the one before, never the end pixel.
    for (int bx = -7; bx <= 7; ++bx) {
        for (int by = -7; by <= 7; ++by) {
            const std::vector<pixel> p = lit(0, 0, bx, by);
            ASSERT_EQ(static_cast<int>(p.size()), std::max(std::abs(bx), std::abs(by)))
                << bx << "," << by;
            // For bx and by both 0 the list is empty and this body never runs, so the divisions
            // below have a divisor of at least 1 in size.
            for (std::size_t i = 0; i < p.size(); ++i) {
                const pixel before = i == 0 ? pixel{0, 0} : p[i - 1];
                if (i > 0) {
                    EXPECT_LE(std::abs(p[i].first - before.first), 1);
                    EXPECT_LE(std::abs(p[i].second - before.second), 1);
                }
                EXPECT_NE(p[i], (pixel{bx, by}));
                // Within half a pixel of the exact line, across the longer axis.
                const double t = std::abs(bx) >= std::abs(by) ? double(p[i].first) / bx
                                                              : double(p[i].second) / by;
                // For (7, 3) the pixel at x = 2 has t = 2/7 and the exact y is about 0.86, so row
                // 1 is 0.14 off. For (2, 1) the second pixel is exactly 0.5 off, hence the sliver
                // of tolerance.
                if (std::abs(bx) >= std::abs(by)) {
                    EXPECT_LE(std::abs(p[i].second - t * by), 0.5 + 1e-9) << bx << "," << by;
                } else {
                    EXPECT_LE(std::abs(p[i].first - t * bx), 0.5 + 1e-9) << bx << "," << by;
                }
            }
        }
    }
}

TEST(Pixels, ImagesAreTakenUpTo16384PxASideWithFourBytesAPixel) {
    // The byte count is given apart from the size so that the two can disagree: 3 x 2 needs 24
    // bytes, and 23 and 25 are refused.
    const auto sized = [](int w, int h, std::size_t bytes) {
        return image{w, h, std::vector<std::uint8_t>(bytes)};
    };
    const struct {
        image img;
        bool ok;
    } cases[] = {
        {sized(1, 1, 4), true},
        {sized(3, 2, 24), true},
        {sized(16384, 1, 16384 * 4), true},
        {sized(1, 16384, 16384 * 4), true},
        {sized(16385, 1, 16385 * 4), false},
        {sized(1, 16385, 16385 * 4), false},
        {sized(0, 0, 0), false},
        {sized(0, 2, 0), false},
        {sized(-1, 2, 0), false},
        {sized(-2, -2, 16), false},
        {sized(3, 2, 23), false},
        {sized(3, 2, 25), false},
    };
    // Multiplying the sides is not enough: -2 x -2 with 16 bytes and 0 x 0 with none both match
    // width * height * 4, yet are refused.
    for (const auto& k : cases) {
        EXPECT_EQ(pixels::loadable(k.img), k.ok)
            << k.img.w << " x " << k.img.h << ", " << k.img.rgba.size() << " bytes";
    }
}

TEST(Pixels, AlphaBecomesARoundedByteAndMaskModeCutsAtHalf) {
    EXPECT_EQ(pixels::byteof(0.0f), 0);
    EXPECT_EQ(pixels::byteof(1.0f), 255);
    // 0.5 * 255 is 127.5, which rounds up to 128, the lowest byte that cut() keeps.
    EXPECT_EQ(pixels::byteof(0.5f), 128);
    EXPECT_EQ(pixels::byteof(-2.0f), 0);
    EXPECT_EQ(pixels::byteof(7.0f), 255);
    EXPECT_EQ(pixels::byteof(std::nanf("")), 0);
    EXPECT_EQ(pixels::cut(127), 0);
    EXPECT_EQ(pixels::cut(128), 255);
    EXPECT_EQ(pixels::cut(0), 0);
    EXPECT_EQ(pixels::cut(255), 255);
}

TEST(Pixels, StateStartsAsANewWindowAndDrawsNothingOnlyInMaskModeBelowHalf) {
    pixels::state s;
    EXPECT_EQ(s.mode, blend::mask);
    EXPECT_EQ(s.r + s.g + s.b, 3 * 255);
    EXPECT_TRUE(s.draws());
    EXPECT_EQ(s.modalpha(), 255);

    s.setcolor(-5, 100, 300);
    EXPECT_EQ(s.r, 0);
    EXPECT_EQ(s.g, 100);
    EXPECT_EQ(s.b, 255);

    s.setalpha(0.4f);
    EXPECT_FALSE(s.draws());
    // In mask mode alpha only decides whether to draw, so modalpha() stays at full strength.
    EXPECT_EQ(s.modalpha(), 255);
    s.mode = blend::add;
    EXPECT_TRUE(s.draws());
    // The alpha set before the mode changed still holds: 0.4 * 255 = 102.
    EXPECT_EQ(s.modalpha(), 102);
    // NaN counts as 0: add mode still draws, with strength 0, while mask mode below draws nothing.
    s.setalpha(std::nanf(""));
    EXPECT_TRUE(s.draws());
    EXPECT_EQ(s.modalpha(), 0);
    s.mode = blend::mask;
    EXPECT_FALSE(s.draws());
    // The cut lies at exactly 0.5, as for texels.
    s.setalpha(0.5f);
    EXPECT_TRUE(s.draws());
    // The largest float below 0.5 already falls on the other side of the cut.
    s.setalpha(std::nextafter(0.5f, 0.0f));
    EXPECT_FALSE(s.draws());
}

}  // namespace
