// The sprite shipped beside the program: the reader takes it, and it is the
// soft round blob the drawing expects (opaque, white at the centre, fading
// outwards, transparent black corners).
#include <gtest/gtest.h>

#include <cstddef>

#include "images/bmp.h"

namespace {
struct texel {
    int r, g, b, a;
};

texel at(const image& img, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * img.w + static_cast<std::size_t>(x)) * 4;
    return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
}

TEST(Blob, TheShippedSpriteLoadsAsASoftRoundBlob) {
    const auto img = loadbmp(DRIFTWELL_SOURCE_DIR "/assets/blob.bmp");
    ASSERT_TRUE(img);
    ASSERT_EQ(img->w, 32);
    ASSERT_EQ(img->h, 32);

    const int c = img->w / 2;
    const texel centre = at(*img, c, c);
    EXPECT_EQ(centre.a, 255);
    EXPECT_GE(centre.r, 224);  // near white
    for (const auto& [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) {
        EXPECT_EQ(at(*img, x, y).a, 0) << x << "," << y;
    }
    // Grey, darker outwards along the row through the centre, opaque to the rim.
    int last = 256;
    for (int x = c; x < img->w; ++x) {
        const texel t = at(*img, x, c);
        EXPECT_EQ(t.a, 255) << x;
        EXPECT_TRUE(t.r == t.g && t.g == t.b) << x;
        EXPECT_LE(t.r, last) << x;
        last = t.r;
    }
    EXPECT_LT(last, 64);
    // Round: the same at the same distance along a row and a column, both ways.
    for (int d = 0; d < c; ++d) {
        const int v = at(*img, c + d, c).r;
        EXPECT_EQ(at(*img, c, c + d).r, v) << d;
        EXPECT_EQ(at(*img, c - 1 - d, c).r, v) << d;
        EXPECT_EQ(at(*img, c, c - 1 - d).r, v) << d;
    }
}
}  // namespace
