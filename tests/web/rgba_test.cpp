// The canvas's pixels turned into the bytes a page's <canvas> takes.
#include "web/rgba.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

TEST(Rgba, RedAndBlueTradePlacesAtEveryLengthAndAlignment) {
    std::mt19937 rng(7);
    std::vector<std::uint32_t> px(64);
    for (auto& p : px) p = rng();
    px[0] = 0xff102030u;  // a pixel to read by eye: R 0x10, G 0x20, B 0x30
    // Lengths around the four-pixel steps, from aligned and unaligned starts.
    for (std::size_t from : {0u, 1u, 3u}) {
        for (std::size_t n : {0u, 1u, 3u, 4u, 5u, 8u, 13u, 60u}) {
            SCOPED_TRACE(testing::Message() << "from " << from << " n " << n);
            std::vector<std::uint8_t> out(4 * n + 8, 0xee);
            torgba(px.data() + from, n, out.data() + 1);
            EXPECT_EQ(out[0], 0xee);
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint32_t p = px[from + i];
                const std::uint8_t* b = &out[1 + 4 * i];
                ASSERT_EQ(b[0], std::uint8_t(p >> 16)) << i;
                ASSERT_EQ(b[1], std::uint8_t(p >> 8)) << i;
                ASSERT_EQ(b[2], std::uint8_t(p)) << i;
                ASSERT_EQ(b[3], std::uint8_t(p >> 24)) << i;
            }
            EXPECT_EQ(out[1 + 4 * n], 0xee) << "wrote past the end";
        }
    }
    std::uint8_t b[4];
    torgba(px.data(), 1, b);
    EXPECT_EQ(b[0], 0x10);
    EXPECT_EQ(b[1], 0x20);
    EXPECT_EQ(b[2], 0x30);
    EXPECT_EQ(b[3], 0xff);
}

}  // namespace
