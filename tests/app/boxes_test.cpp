// The boxes the canvas back end shows: shaped from the canvas's changed rows as
// the X server copies them best, covering every change and nothing twice.
#include "sdl/boxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "canvas/canvas.h"

namespace {

using boxes::box;

image solid(int w, int h) {
    image img{w, h, {}};
    for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {255, 255, 255, 255});
    return img;
}

std::vector<box> taken(canvas& c) {
    return boxes::of(c.takechanged());
}

// Boxes around what was drawn or cleared, in runs of 16 columns on a
// 1024-px-wide area, not whole rows.
TEST(Boxes, GoAroundWhatWasDrawnAndCleared) {
    canvas c(200, 100);
    ASSERT_EQ(c.chunk(), 16);
    EXPECT_EQ(taken(c), (std::vector<box>{{0, 0, 200, 100}}));  // all new
    EXPECT_TRUE(taken(c).empty());
    c.cls();  // nothing drawn since the start: nothing to clear
    EXPECT_TRUE(taken(c).empty());

    const int dot = c.loadimage(solid(4, 4));
    c.setblend(blend::add);
    c.drawimage(dot, 10, 10);  // columns and rows 8..11
    c.plot(150, 40);
    c.drawtext("8", 20, 90);  // columns 20..27, rows 90..99, clipped at 100
    c.drawline(0, 60, 5, 63);
    EXPECT_EQ(
        taken(c),
        (std::vector<box>{{0, 8, 16, 12}, {144, 40, 160, 41}, {0, 60, 16, 63}, {16, 90, 32, 100}}));
    c.drawimage(dot, 10, 13);  // rows 11..14
    EXPECT_EQ(taken(c), (std::vector<box>{{0, 11, 16, 15}}));
    c.cls();  // everything drawn since the last cls
    EXPECT_EQ(
        taken(c),
        (std::vector<box>{{0, 8, 16, 15}, {144, 40, 160, 41}, {0, 60, 16, 63}, {16, 90, 32, 100}}));
    c.cls();
    EXPECT_TRUE(taken(c).empty());

    // Far apart on the same rows: two boxes; near (up to 96 columns between):
    // one. One above another with the same columns: one box over a few
    // unchanged rows between (up to 4), two over more.
    c.drawimage(dot, 10, 30);
    c.drawimage(dot, 190, 30);
    c.drawimage(dot, 60, 30);  // columns 58..61: near the first, far from the second
    c.drawimage(dot, 10, 50);  // rows 48..51
    c.drawimage(dot, 10, 56);  // rows 54..57: 2 rows between
    c.drawimage(dot, 10, 71);  // rows 69..72: 11 rows between
    c.drawimage(dot, 10, 82);  // rows 80..83: 7 rows between
    EXPECT_EQ(taken(c), (std::vector<box>{{0, 28, 64, 32},
                                          {176, 28, 192, 32},
                                          {0, 48, 16, 58},
                                          {0, 69, 16, 73},
                                          {0, 80, 16, 84}}));

    // On a wider area the runs are wider, 64 to a row at most.
    canvas wide(2000, 10);
    ASSERT_EQ(wide.chunk(), 32);
    wide.takechanged();
    wide.plot(1999, 5);
    EXPECT_EQ(taken(wide), (std::vector<box>{{1984, 5, 2000, 6}}));

    // Drawing into the caller's pixels: unknown to begin with, so all changed
    // and all cleared by the first cls.
    std::vector<std::uint32_t> px(64 * 20, 0x12345678u);
    canvas d(50, 20);
    d.takechanged();  // its own pixels, forgotten
    d.drawinto(px.data(), 64);
    EXPECT_EQ(taken(d), (std::vector<box>{{0, 0, 50, 20}}));
    d.cls();
    EXPECT_EQ(taken(d), (std::vector<box>{{0, 0, 50, 20}}));

    // The same from the start, without pixels of its own first.
    std::vector<std::uint32_t> given(64 * 20, 0x12345678u);
    canvas e(50, 20, given.data(), 64);
    EXPECT_EQ(taken(e), (std::vector<box>{{0, 0, 50, 20}}));
}

// A band's changed rows and columns go as one box; changed over 60 % of the
// width or more (counting the gaps its runs were merged over), as whole rows.
// A box grows down into the next band over up to 4 unchanged rows.
TEST(Boxes, GoAsWholeRowsAcrossMostOfTheWidth) {
    const struct {
        const char* what;
        std::vector<changedrows::row> rows;  ///< on an area 320 px wide, in runs of 16
        std::vector<box> want;
    } cases[] = {
        {"a band", {{1, 0x1}, {6, 0x2}}, {{0, 1, 32, 7}}},
        {"55 %, two runs far apart", {{3, 0x803ff}}, {{0, 3, 160, 4}, {304, 3, 320, 4}}},
        {"60 %", {{3, 0x807ff}}, {{0, 3, 320, 4}}},
        {"50 % in runs merged over 32 px", {{3, 0xf3f}}, {{0, 3, 320, 4}}},
        {"4 unchanged rows into the next band", {{7, 0x1}, {12, 0x1}}, {{0, 7, 16, 13}}},
        {"5", {{7, 0x1}, {13, 0x1}}, {{0, 7, 16, 8}, {0, 13, 16, 14}}},
        {"an unchanged band between", {{7, 0x1}, {16, 0x1}}, {{0, 7, 16, 8}, {0, 16, 16, 17}}},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(boxes::of(changedrows{320, 16, k.rows}), k.want) << k.what;
    }
}

// At scale 2 each unchanged px a box takes in is 4 window px to scale and copy,
// so boxes reach over a quarter as far (1 row, 24 columns) and whole rows need
// 90 % of the width; at scale 1 or below they reach as far as ever.
TEST(Boxes, ReachLessWhenScaledUp) {
    EXPECT_EQ(boxes::scaled(1), boxes::unscaled);
    EXPECT_EQ(boxes::scaled(0.5), boxes::unscaled);
    const boxes::reach two = boxes::scaled(4);
    const struct {
        const char* what;
        std::vector<changedrows::row> rows;  ///< on an area 320 px wide, in runs of 16
        std::vector<box> unscaled, scaled;
    } cases[] = {
        {"runs 16 px apart", {{3, 0x5}}, {{0, 3, 48, 4}}, {{0, 3, 48, 4}}},
        {"runs 32 px apart", {{3, 0x9}}, {{0, 3, 64, 4}}, {{0, 3, 16, 4}, {48, 3, 64, 4}}},
        {"1 unchanged row", {{7, 0x1}, {9, 0x1}}, {{0, 7, 16, 10}}, {{0, 7, 16, 10}}},
        {"2 unchanged rows",
         {{7, 0x1}, {10, 0x1}},
         {{0, 7, 16, 11}},
         {{0, 7, 16, 8}, {0, 10, 16, 11}}},
        {"70 % of the width", {{3, 0x3fff}}, {{0, 3, 320, 4}}, {{0, 3, 224, 4}}},
        {"90 %", {{3, 0x3ffff}}, {{0, 3, 320, 4}}, {{0, 3, 320, 4}}},
    };
    for (const auto& k : cases) {
        const changedrows changed{320, 16, k.rows};
        EXPECT_EQ(boxes::of(changed), k.unscaled) << k.what;
        EXPECT_EQ(boxes::of(changed, two), k.scaled) << k.what << ", scaled";
    }
}

// Whatever changed, the boxes cover every changed run of every changed row,
// lie inside the area and never overlap, so a window that copies just them
// shows the whole frame and copies no pixel twice.
TEST(Boxes, CoverEveryChangeOnceInsideTheArea) {
    std::mt19937 rng(23);
    for (int scene = 0; scene < 200; ++scene) {
        const int w = 1 + static_cast<int>(rng() % 1100), h = 1 + static_cast<int>(rng() % 90);
        const int chunk = std::max(16, (w + 63) / 64), runs = (w + chunk - 1) / chunk;
        std::vector<changedrows::row> rows;
        const unsigned density = rng() % 4;  // sparse rows to every row
        for (int y = 0; y < h; ++y) {
            if (rng() % 4 > density) continue;
            std::uint64_t m = 0;
            // A few runs, or most of the row.
            const int n = rng() % 3 ? 1 + static_cast<int>(rng() % 4) : runs;
            for (int i = 0; i < n; ++i) m |= std::uint64_t{1} << (rng() % runs);
            rows.push_back({y, m});
        }
        const changedrows changed{w, chunk, rows};
        std::vector<int> covered(static_cast<std::size_t>(w) * h, 0);
        // As far as ever, as at scale 2, and over nothing unchanged at all.
        const boxes::reach reaches[] = {boxes::unscaled, boxes::scaled(4), {0, 0, 100}};
        const boxes::reach& reach = reaches[scene % 3];
        for (const box& b : boxes::of(changed, reach)) {
            ASSERT_TRUE(b.x0 >= 0 && b.x0 < b.x1 && b.x1 <= w && b.y0 >= 0 && b.y0 < b.y1 &&
                        b.y1 <= h)
                << b.x0 << "," << b.y0 << " " << b.x1 << "," << b.y1 << " in " << w << "x" << h;
            for (int y = b.y0; y < b.y1; ++y) {
                for (int x = b.x0; x < b.x1; ++x) {
                    ASSERT_EQ(++covered[static_cast<std::size_t>(y) * w + x], 1)
                        << "boxes overlap at (" << x << "," << y << ") in scene " << scene;
                }
            }
        }
        for (const changedrows::row& r : changed.rows) {
            changed.columns(r.runs, [&](int x0, int x1) {
                for (int x = x0; x < x1; ++x) {
                    ASSERT_EQ(covered[static_cast<std::size_t>(r.y) * w + x], 1)
                        << "(" << x << "," << r.y << ") changed but not in a box, scene " << scene;
                }
            });
        }
    }
}

}  // namespace
