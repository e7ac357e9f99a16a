// The canvas's pixels scaled into windows of many sizes: against a plain
// double-precision version of the same filter, box by box against the whole
// picture, and the window px each box gives to show.
#include "scaler/scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "scaler/stretch.h"
#include "sim/world.h"

namespace {

constexpr int W = world::width, H = world::height;
constexpr std::uint32_t black = 0xff000000u;

/// The world's pixels with room to spare at the end of each row.
struct worldpx {
    static constexpr int pitch = W + 13;
    std::vector<std::uint32_t> px = std::vector<std::uint32_t>(std::size_t{pitch} * H);
    std::uint32_t& at(int x, int y) { return px[static_cast<std::size_t>(y) * pitch + x]; }
};

/// Every byte random, the alpha byte too: all four must be mixed alike.
worldpx noise(std::uint32_t seed) {
    std::mt19937 rng(seed);
    worldpx w;
    for (auto& p : w.px) p = static_cast<std::uint32_t>(rng());
    return w;
}

/// A window's pixels with room to spare at the end of each row, all `fill`.
struct windowpx {
    int w, h, pitch;
    std::vector<std::uint32_t> px;
    windowpx(int ww, int wh, std::uint32_t fill)
        : w(ww),
          h(wh),
          pitch(ww + 7),
          px(std::size_t(pitch) * std::size_t(std::max(wh, 1)), fill) {}
    std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * pitch + x]; }
};

/// The world px window px o (of `out` along an axis of n world px) shows, with
/// their weights, straight from the filter's definition in doubles: what each
/// covers of its footprint above scale 1, bilinear below.
std::vector<std::pair<int, double>> reftaps(int n, int out, int o) {
    std::vector<std::pair<int, double>> t;
    if (out >= n) {
        const double a = double(o) * n / out, b = double(o + 1) * n / out;
        for (int k = static_cast<int>(std::floor(a)); k < b && k < n; ++k) {
            const double part = std::min<double>(b, k + 1) - std::max<double>(a, k);
            if (part > 1e-9) t.push_back({k, part / (b - a)});
        }
    } else {
        const double c = (o + 0.5) * n / out - 0.5;
        const int i = static_cast<int>(std::floor(c));
        const double f = c - i;
        t.push_back({i, 1 - f});
        if (f > 1e-9) t.push_back({std::min(i + 1, n - 1), f});
    }
    return t;
}

/// Checks a whole scaled window against the reference: exactly the world px
/// where a window px shows one alone, and where it mixes, less than `tolerance`
/// per byte from the exact mixture; black bars.
void checkreference(const viewport& v, worldpx& src, const windowpx& dst, double tolerance) {
    std::vector<std::vector<std::pair<int, double>>> tx, ty;
    for (int o = 0; o < v.w; ++o) tx.push_back(reftaps(W, v.w, o));
    for (int p = 0; p < v.h; ++p) ty.push_back(reftaps(H, v.h, p));
    for (int y = 0; y < v.winh; ++y) {
        for (int x = 0; x < v.winw; ++x) {
            const std::uint32_t got = dst.at(x, y);
            const int o = x - v.x, p = y - v.y;
            if (o < 0 || o >= v.w || p < 0 || p >= v.h) {
                if (got != black) {
                    ADD_FAILURE() << "bar px " << x << "," << y << " is " << std::hex << got;
                    return;
                }
                continue;
            }
            const auto& cx = tx[static_cast<std::size_t>(o)];
            const auto& cy = ty[static_cast<std::size_t>(p)];
            const bool alone = cx.size() == 1 && cy.size() == 1;
            for (int shift = 0; shift < 32; shift += 8) {
                double want = 0;
                for (auto [kx, wx] : cx) {
                    for (auto [ky, wy] : cy)
                        want += wx * wy * double(src.at(kx, ky) >> shift & 255);
                }
                const double byte = got >> shift & 255;
                if (alone ? byte != want : std::abs(byte - want) >= tolerance) {
                    ADD_FAILURE() << "window px " << x << "," << y << " byte " << shift / 8
                                  << ": got " << byte << ", want " << want;
                    return;
                }
            }
        }
    }
}

/// Windows at every kind of scale: 1, whole, above 1 with and without bars,
/// just above and just below 1, below 1, and a few px.
const std::pair<int, int> windows[] = {
    {1024, 768}, {2048, 1536}, {3072, 2304}, {1536, 1152}, {1920, 1080}, {1025, 769},
    {1020, 741}, {906, 680},   {512, 384},   {700, 900},   {3, 2},
};

TEST(Stretch, MixesOnlyAtSeamsAboveOneAndBilinearBelow) {
    // 2 world px onto 3: the middle window px straddles the seam, half each.
    const stretch up(2, 3);
    EXPECT_EQ(up.whole(), 0);
    const int upa[] = {0, 0, 1}, upb[] = {0, 1, 1}, upw[] = {0, 128, 0};
    // 4 onto 3: centres at 1/6, 3/2 and 17/6 of a world px.
    const stretch down(4, 3);
    const int downa[] = {0, 1, 2}, downb[] = {1, 2, 3}, downw[] = {43, 128, 213};
    for (int o = 0; o < 3; ++o) {
        EXPECT_EQ(up.a(o), upa[o]);
        EXPECT_EQ(up.b(o), upb[o]);
        EXPECT_EQ(up.weight(o), upw[o]);
        EXPECT_EQ(down.a(o), downa[o]);
        EXPECT_EQ(down.b(o), downb[o]);
        EXPECT_EQ(down.weight(o), downw[o]);
    }
    // World px 0 shows in window px 0 and 1; world px 1 in 1 and 2.
    EXPECT_EQ(up.showing(0, 1).from, 0);
    EXPECT_EQ(up.showing(0, 1).to, 2);
    EXPECT_EQ(up.showing(1, 2).from, 1);
    EXPECT_EQ(up.showing(1, 2).to, 3);
    // Whole scales: blocks, nothing mixed.
    const stretch twice(3, 6);
    EXPECT_EQ(twice.whole(), 2);
    for (int o = 0; o < 6; ++o) {
        EXPECT_EQ(twice.a(o), o / 2);
        EXPECT_EQ(twice.weight(o), 0);
    }
    EXPECT_EQ(twice.showing(1, 2).from, 2);
    EXPECT_EQ(twice.showing(1, 2).to, 4);
    // Shrunk below 1/2, some world px show nowhere.
    const stretch far(8, 2);
    EXPECT_EQ(far.showing(0, 1).from, far.showing(0, 1).to);
}

TEST(Scaler, DrawsTheFilterAtEveryScale) {
    worldpx src = noise(1);
    for (auto [ww, wh] : windows) {
        SCOPED_TRACE(testing::Message() << ww << " x " << wh);
        const viewport v(ww, wh);
        scaler s(v);
        windowpx dst(ww, wh, 0x12345678u);
        s.drawall(src.px.data(), worldpx::pitch, dst.px.data(), dst.pitch);
        // Across, then down, each pass rounds its weights to 1/256 (up to half
        // of 1/256 of 255) and its result to a byte (up to half): under 1 byte
        // off after the first pass, under 2 after the second.
        checkreference(v, src, dst, 2);
        for (int y = 0; y < wh; ++y) {  // the rows' spare room untouched
            for (int x = ww; x < dst.pitch; ++x) ASSERT_EQ(dst.at(x, y), 0x12345678u);
        }
    }
}

TEST(Scaler, ScaleOneIsAPlainCopy) {
    worldpx src = noise(2);
    scaler s(viewport(W, H));
    windowpx dst(W, H, 0);
    s.drawall(src.px.data(), worldpx::pitch, dst.px.data(), dst.pitch);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) ASSERT_EQ(dst.at(x, y), src.at(x, y)) << x << "," << y;
    }
}

/// Changed boxes at odd places: single px at the corners, boxes on the area's
/// edges, odd sizes, whole rows, boxes partly and wholly outside the world,
/// an empty one (world px).
const region boxes[] = {
    {0, 0, 1, 1},
    {W - 1, H - 1, W, H},
    {W - 1, 0, W, 1},
    {0, H - 1, 1, H},
    {3, 5, 6, 12},
    {511, 300, 514, 301},
    {100, 200, 357, 263},
    {W - 40, 17, W, 90},
    {0, 700, W, 768},
    {-20, -5, 7, 4},
    {W - 3, H - 2, W + 50, H + 9},
    {600, 600, 600, 650},
    {2000, 10, 2100, 20},
    {37, 0, 38, H},
};

// A window shows what changed when only the boxes are drawn again: the same
// pixels as drawing the whole picture anew, and each box writes only the
// window px it gives back.
TEST(Scaler, BoxByBoxEqualsTheWholePicture) {
    for (auto [ww, wh] : windows) {
        SCOPED_TRACE(testing::Message() << ww << " x " << wh);
        const viewport v(ww, wh);
        scaler s(v);
        worldpx before = noise(3), after = before;
        std::mt19937 rng(4);
        for (const region& b : boxes) {
            for (int y = std::max(b.y0, 0); y < std::min(b.y1, H); ++y) {
                for (int x = std::max(b.x0, 0); x < std::min(b.x1, W); ++x) {
                    after.at(x, y) = static_cast<std::uint32_t>(rng());
                }
            }
        }
        windowpx shown(ww, wh, 0), whole(ww, wh, 0);
        s.drawall(before.px.data(), worldpx::pitch, shown.px.data(), shown.pitch);
        s.drawall(after.px.data(), worldpx::pitch, whole.px.data(), whole.pitch);
        for (const region& b : boxes) {
            // Alone, on pixels that were never drawn: only the box it gives back.
            windowpx alone(ww, wh, 0x5a5a5a5au);
            const region got =
                s.draw(after.px.data(), worldpx::pitch, alone.px.data(), alone.pitch, b);
            EXPECT_GE(got.x0, 0);
            EXPECT_GE(got.y0, 0);
            EXPECT_LE(got.x1, ww);
            EXPECT_LE(got.y1, wh);
            int bad = 0, badx = 0, bady = 0;
            for (int y = 0; y < wh; ++y) {
                for (int x = 0; x < alone.pitch; ++x) {
                    const bool in = x >= got.x0 && x < got.x1 && y >= got.y0 && y < got.y1;
                    if (alone.at(x, y) != (in ? whole.at(x, y) : 0x5a5a5a5au) && !bad++) {
                        badx = x;
                        bady = y;
                    }
                }
            }
            EXPECT_EQ(bad, 0) << "box " << b.x0 << "," << b.y0 << " " << b.x1 << "," << b.y1
                              << " gave " << got.x0 << "," << got.y0 << " " << got.x1 << ","
                              << got.y1 << "; first wrong px " << badx << "," << bady;
            EXPECT_EQ(s.draw(after.px.data(), worldpx::pitch, shown.px.data(), shown.pitch, b),
                      got);
        }
        // Every window px that shows a changed world px was drawn again.
        EXPECT_EQ(shown.px, whole.px);
    }
}

TEST(Scaler, GivesBackTheBoxRoundedOutwards) {
    struct row {
        int winw, winh;
        region world, window;
    };
    const row rows[] = {
        {W, H, {3, 5, 6, 12}, {3, 5, 6, 12}},
        {2 * W, 2 * H, {3, 5, 6, 12}, {6, 10, 12, 24}},
        // 1.5: world px 1 shows in window px 1 (mixed with 0) and 2.
        {1536, 1152, {1, 1, 2, 2}, {1, 1, 3, 3}},
        {1536, 1152, {0, 0, 2, 2}, {0, 0, 3, 3}},
        {1536, 1152, {2, 2, 4, 4}, {3, 3, 6, 6}},
        // Fullscreen bars: 240 px to the left.
        {1920, 1080, {0, 0, 1, 1}, {240, 0, 242, 2}},
        {1920, 1080, {W - 1, H - 1, W, H}, {1678, 1078, 1680, 1080}},
        // Clipped to the world, and nothing for a box outside it.
        {2 * W, 2 * H, {-5, -5, 1, 1}, {0, 0, 2, 2}},
        {2 * W, 2 * H, {W, 0, W + 5, 5}, {}},
    };
    worldpx src = noise(5);
    for (const row& r : rows) {
        windowpx dst(r.winw, r.winh, 0);
        scaler s{viewport(r.winw, r.winh)};
        EXPECT_EQ(s.draw(src.px.data(), worldpx::pitch, dst.px.data(), dst.pitch, r.world),
                  r.window)
            << r.winw << " x " << r.winh << " box " << r.world.x0 << "," << r.world.y0;
    }
}

TEST(Scaler, AWindowOfNoSizeGetsNothing) {
    worldpx src = noise(6);
    windowpx dst(0, 0, 0x77u);
    scaler s{viewport(0, 0)};
    s.drawall(src.px.data(), worldpx::pitch, dst.px.data(), dst.pitch);
    EXPECT_TRUE(
        s.draw(src.px.data(), worldpx::pitch, dst.px.data(), dst.pitch, {0, 0, W, H}).empty());
    for (std::uint32_t p : dst.px) EXPECT_EQ(p, 0x77u);
}

}  // namespace
