// Where the world's area sits in windows of many sizes, the pointer's way back
// to world px, and the window a display gets.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "sim/world.h"
#include "view/placement.h"
#include "view/pointer.h"
#include "view/viewport.h"

namespace {

TEST(Viewport, PlacesTheAreaInWindowsOfEverySize) {
    struct row {
        int winw, winh;
        int x, y, w, h;
        double scale;
    };
    const row rows[] = {
        {1024, 768, 0, 0, 1024, 768, 1},    // today's window, pixel for pixel
        {2048, 1536, 0, 0, 2048, 1536, 2},  // whole scales fill their window
        {3072, 2304, 0, 0, 3072, 2304, 3},
        {1536, 1152, 0, 0, 1536, 1152, 1.5},
        {1920, 1080, 240, 0, 1440, 1080, 1.40625},  // fullscreen: bars left and right
        {1366, 768, 171, 0, 1024, 768, 1},          // fullscreen on a small laptop
        {1280, 1024, 0, 32, 1280, 960, 1.25},       // 5:4, bars above and below
        {1020, 741, 16, 0, 988, 741, 741.0 / 768},  // a tile: shrunk, never cropped
        {2040, 1482, 32, 0, 1976, 1482, 1482.0 / 768},
        {906, 680, 0, 0, 906, 680, 906.0 / 1024},  // 679.5 rows: halves go up
        {1026, 2000, 0, 615, 1026, 770, 1026.0 / 1024},
        {1025, 769, 0, 0, 1025, 769, 1025.0 / 1024},
        {3, 2, 0, 0, 3, 2, 2.0 / 768},
        {0, 0, 0, 0, 1, 1, 0},  // minimised: an area of 1 px keeps the map defined
        {-5, 10, 0, 4, 1, 1, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.winw << " x " << r.winh);
        const viewport v(r.winw, r.winh);
        EXPECT_EQ(v.x, r.x);
        EXPECT_EQ(v.y, r.y);
        EXPECT_EQ(v.w, r.w);
        EXPECT_EQ(v.h, r.h);
        EXPECT_DOUBLE_EQ(v.scale, r.scale);
    }
}

// A window sized to an area (as a window opened for a display is) shows that
// area with no bars: the rounding gives back what it made.
TEST(Viewport, AWindowTheSizeOfAnAreaIsFilledByIt) {
    for (int side = 1; side <= 4200; ++side) {
        for (const viewport& v : {viewport(side, 100000), viewport(100000, side)}) {
            const viewport again(v.w, v.h);
            ASSERT_EQ(again.area(), (region{0, 0, v.w, v.h})) << "side " << side;
        }
    }
}

TEST(Pointer, MapsWindowPxToTheWorldPxDrawnThere) {
    struct row {
        int winw, winh;
        std::vector<std::pair<int, int>> xs, ys;  // window px -> world px
    };
    const row rows[] = {
        // Whole scales: blocks of 2 px; left of the area negative as today.
        {2048,
         1536,
         {{0, 0}, {1, 0}, {2, 1}, {-1, -1}, {-2, -1}, {-3, -2}, {2047, 1023}, {2048, 1024}},
         {{0, 0}, {1535, 767}, {1536, 768}, {-1, -1}}},
        // 1.5: window px 1 shows a third of world px 0 and two thirds of 1.
        {1536,
         1152,
         {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {-1, -1}, {-2, -1}, {-3, -2}, {1535, 1023}},
         {{0, 0}, {1, 1}, {1151, 767}}},
        // Fullscreen on 1920 x 1080: bars of 240 px left and right.
        {1920,
         1080,
         {{0, -171}, {239, -1}, {240, 0}, {1679, 1023}, {1680, 1024}, {1919, 1194}},
         {{0, 0}, {1079, 767}, {1080, 768}, {-1, -1}}},
        // A tile below scale 1, bars of 16 px.
        {1020, 741, {{15, -1}, {16, 0}, {1003, 1023}, {1004, 1024}}, {{0, 0}, {740, 767}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.winw << " x " << r.winh);
        const viewport v(r.winw, r.winh);
        for (auto [from, to] : r.xs) EXPECT_EQ(worldx(v, from), to) << "x " << from;
        for (auto [from, to] : r.ys) EXPECT_EQ(worldy(v, from), to) << "y " << from;
    }
}

TEST(Pointer, IsTheIdentityAtScaleOne) {
    const viewport v(world::width, world::height);
    for (int p = -3000; p <= 3000; ++p) {
        ASSERT_EQ(worldx(v, p), p);
        ASSERT_EQ(worldy(v, p), p);
    }
}

// At scale 1 or more the pointer can reach every world px, each from a run of
// whole window px as wide as the scale rounded down or up, in order.
TEST(Pointer, ReachesEveryWorldPxOnceInOrderAboveScaleOne) {
    for (const auto& [w, h] : {std::pair{1920, 1080},
                               {1536, 1152},
                               {1025, 769},
                               {2040, 1482},
                               {3840, 2160},
                               {2048, 1536}}) {
        const viewport v(w, h);
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        for (const bool across : {true, false}) {
            const int start = across ? v.x : v.y, size = across ? v.w : v.h;
            const int n = across ? world::width : world::height;
            std::vector<int> runs(static_cast<std::size_t>(n), 0);
            int last = -1;
            for (int p = start; p < start + size; ++p) {
                const int k = across ? worldx(v, p) : worldy(v, p);
                ASSERT_TRUE(k == last || k == last + 1) << p;
                ASSERT_LT(k, n);
                ++runs[static_cast<std::size_t>(k)];
                last = k;
            }
            ASSERT_EQ(last, n - 1);
            const double s = static_cast<double>(size) / n;
            for (int run : runs) {
                ASSERT_GE(run, std::floor(s));
                ASSERT_LE(run, std::ceil(s));
            }
        }
    }
}

/// A display and the window place() must give for it.
struct placecase {
    const char* what;
    monitor m;
    placement want;
};

void expectplaced(const placecase& r) {
    SCOPED_TRACE(r.what);
    const placement p = place(r.m);
    EXPECT_DOUBLE_EQ(p.scale, r.want.scale);
    EXPECT_EQ(p.w, r.want.w);
    EXPECT_EQ(p.h, r.want.h);
    EXPECT_EQ(p.x, r.want.x);
    EXPECT_EQ(p.y, r.want.y);
}

TEST(Placement, FitsTheWindowWithItsFrameOnTheScreensPeoplePlayOn) {
    const placecase rows[] = {
        // GNOME on a 1366 x 768 laptop: top bar 27 px, title bar 37. Today's
        // window would be 805 px tall with its frame; now it fits below 1.
        {"1366x768 GNOME",
         {1, {0, 27, 1366, 741}, {0, 0, 37, 0}},
         {704.0 / 768, 939, 704, 213, 27}},
        // The same laptop under openbox with a top and a bottom panel.
        {"1366x768 panels",
         {1, {0, 27, 1366, 701}, {1, 1, 20, 1}},
         {680.0 / 768, 907, 680, 228, 27}},
        // 1080p at 96 dpi with a taskbar: today's size, centred above the taskbar.
        {"1920x1080 96dpi", {1, {0, 0, 1920, 1040}, {3, 3, 22, 3}}, {1, 1024, 768, 445, 123}},
        // 1080p at 150 %: 1536 x 1152 does not fit; as tall as the room allows.
        {"1920x1080 144dpi",
         {1.5, {0, 0, 1920, 1032}, {3, 3, 31, 3}},
         {998.0 / 768, 1331, 998, 291, 0}},
        // 4K at 200 %: twice today's, sharp.
        {"3840x2160 192dpi", {2, {0, 54, 3840, 2106}, {0, 0, 74, 0}}, {2, 2048, 1536, 896, 302}},
        {"1280x720", {1, {0, 0, 1280, 680}, {3, 3, 22, 3}}, {655.0 / 768, 873, 655, 200, 0}},
        // No window manager: no frame, no panels; centred as SDL would.
        {"1920x1080 bare", {1, {0, 0, 1920, 1080}, {}}, {1, 1024, 768, 448, 156}},
        // A second display to the right of the first.
        {"right of another", {1.25, {1920, 0, 2560, 1440}, {}}, {1.25, 1280, 960, 2560, 240}},
        // Xft.dpi 72: the user asked for smaller.
        {"72dpi", {0.75, {0, 0, 1920, 1080}, {}}, {0.75, 768, 576, 576, 252}},
    };
    for (const placecase& r : rows) expectplaced(r);
}

TEST(Placement, NonsenseFromTheDisplayGivesAUsableWindow) {
    const double nan = std::nan("");
    const placecase rows[] = {
        {"scale NaN", {nan, {0, 0, 1920, 1080}, {}}, {1, 1024, 768, 448, 156}},
        {"scale 0", {0, {0, 0, 1920, 1080}, {}}, {1, 1024, 768, 448, 156}},
        {"scale -2", {-2, {0, 0, 1920, 1080}, {}}, {1, 1024, 768, 448, 156}},
        {"scale infinite", {INFINITY, {0, 0, 1920, 1080}, {}}, {1, 1024, 768, 448, 156}},
        {"scale 0.01", {0.01, {0, 0, 1920, 1080}, {}}, {0.25, 256, 192, 832, 444}},
        {"scale 100 on a vast area",
         {100, {0, 0, 100000, 100000}, {}},
         {8, 8192, 6144, 45904, 46928}},
        // An empty or tiny area: the smallest window, at the area's top-left so
        // that its title bar stays reachable.
        {"no usable area", {1, {0, 0, 0, 0}, {}}, {0.25, 256, 192, 0, 0}},
        {"area smaller than the frame",
         {1, {10, 20, 30, 30}, {1, 1, 37, 1}},
         {0.25, 256, 192, 10, 20}},
        {"frame less than none",
         {1, {0, 0, 1024, 768}, {-50, -50, -50, -50}},
         {1, 1024, 768, 0, 0}},
    };
    for (const placecase& r : rows) expectplaced(r);
}

// Over many displays: the window with its frame lies in the usable area, is
// never larger than the display's scale asks, is as large as the room allows
// when it is smaller, and its area fills it.
TEST(Placement, AlwaysFitsAndIsFilledOverManyDisplays) {
    std::mt19937 rng(24);
    std::uniform_int_distribution<int> size(600, 8000), frame(0, 80), at(-4000, 4000);
    std::uniform_real_distribution<double> scale(0.5, 4);
    for (int i = 0; i < 20000; ++i) {
        monitor m;
        m.scale = scale(rng);
        m.usable = {at(rng), at(rng), size(rng), size(rng)};
        m.frame = {frame(rng), frame(rng), frame(rng), frame(rng)};
        const placement p = place(m);
        SCOPED_TRACE(testing::Message()
                     << "scale " << m.scale << " area " << m.usable.w << " x " << m.usable.h
                     << " at " << m.usable.x << "," << m.usable.y << " frame " << m.frame.left
                     << "," << m.frame.right << "," << m.frame.top << "," << m.frame.bottom);
        const int outerw = p.w + m.frame.left + m.frame.right;
        const int outerh = p.h + m.frame.top + m.frame.bottom;
        ASSERT_GE(p.x, m.usable.x);
        ASSERT_GE(p.y, m.usable.y);
        ASSERT_LE(p.x + outerw, m.usable.x + m.usable.w);
        ASSERT_LE(p.y + outerh, m.usable.y + m.usable.h);
        // Centred: the margins differ by at most a px.
        ASSERT_LE(std::abs((m.usable.x + m.usable.w - p.x - outerw) - (p.x - m.usable.x)), 1);
        ASSERT_LE(std::abs((m.usable.y + m.usable.h - p.y - outerh) - (p.y - m.usable.y)), 1);
        ASSERT_EQ(viewport(p.w, p.h).area(), (region{0, 0, p.w, p.h}));
        ASSERT_LE(p.w, std::lround(world::width * m.scale));
        ASSERT_LE(p.h, std::lround(world::height * m.scale));
        if (p.w < std::lround(world::width * m.scale) - 1) {
            // Held back by the room: one more px of scale would not fit.
            const int roomw = m.usable.w - m.frame.left - m.frame.right;
            const int roomh = m.usable.h - m.frame.top - m.frame.bottom;
            ASSERT_TRUE(p.w >= roomw - 1 || p.h >= roomh - 1);
        }
    }
}

}  // namespace
