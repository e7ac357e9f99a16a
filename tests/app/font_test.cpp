#include "images/font.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstring>
#include <set>
#include <string>

namespace {

bool blank(const std::uint8_t* g) {
    for (int r = 0; r < font::cellh; ++r)
        if (g[r] != 0) return false;
    return true;
}

bool lit(const std::uint8_t* g, int row, int col) {
    return (g[row] >> (7 - col)) & 1;
}

/// The text drawn as rows of '#' and '.', one cell per character, for failure messages.
std::string art(const std::string& text) {
    std::string out;
    for (int r = 0; r < font::cellh; ++r) {
        for (char c : text) {
            const std::uint8_t* g = font::glyph(static_cast<unsigned char>(c));
            for (int col = 0; col < font::cellw; ++col) out += g && lit(g, r, col) ? '#' : '.';
            out += ' ';
        }
        out += '\n';
    }
    return out;
}

/// First and last rows holding ink, or {-1, -1} for a blank glyph.
std::pair<int, int> inkrows(const std::uint8_t* g) {
    int top = -1, bottom = -1;
    for (int r = 0; r < font::cellh; ++r) {
        if (g[r] == 0) continue;
        if (top < 0) top = r;
        bottom = r;
    }
    return {top, bottom};
}

/// Mean column of the ink in one row, px from the left.
double meancol(const std::uint8_t* g, int row) {
    int n = 0, sum = 0;
    for (int col = 0; col < font::cellw; ++col)
        if (lit(g, row, col)) ++n, sum += col;
    return n ? static_cast<double>(sum) / n : -1;
}

TEST(Font, GlyphsExistExactlyFor32To127) {
    for (int c = font::first; c <= font::last; ++c) EXPECT_NE(font::glyph(c), nullptr) << c;
    for (int c : {INT_MIN, -1, 0, 10, 31, 128, 200, 255, 256, INT_MAX})
        EXPECT_EQ(font::glyph(c), nullptr) << c;
}

TEST(Font, SpaceIsBlankAndPrintablesAreInkedAndDistinct) {
    EXPECT_TRUE(blank(font::glyph(' ')));
    std::set<std::string> seen;
    for (int c = '!'; c <= '~'; ++c) {
        const std::uint8_t* g = font::glyph(c);
        EXPECT_FALSE(blank(g)) << "'" << static_cast<char>(c) << "'";
        const bool fresh =
            seen.emplace(reinterpret_cast<const char*>(g), static_cast<std::size_t>(font::cellh))
                .second;
        EXPECT_TRUE(fresh) << "'" << static_cast<char>(c) << "' repeats an earlier glyph\n"
                           << art(std::string(1, static_cast<char>(c)));
    }
}

TEST(Font, CounterCharactersReadClearly) {
    // The counters print digits and '-': each digit must differ from every other and from '-'.
    const std::string counters = "0123456789-";
    for (std::size_t i = 0; i < counters.size(); ++i)
        for (std::size_t j = i + 1; j < counters.size(); ++j)
            EXPECT_NE(std::memcmp(font::glyph(counters[i]), font::glyph(counters[j]), font::cellh),
                      0)
                << "'" << counters[i] << "' and '" << counters[j] << "' look alike\n"
                << art(counters);

    // '-' is one horizontal bar, well inside the cell and a few pixels long.
    const std::uint8_t* minus = font::glyph('-');
    const auto [top, bottom] = inkrows(minus);
    EXPECT_EQ(top, bottom) << art("-");
    EXPECT_GE(top, 4) << art("-");
    EXPECT_LE(top, 11) << art("-");
    EXPECT_GE(std::popcount(minus[top]), 3) << art("-");

    // Digits stand on a common baseline and are at least 8 px tall.
    const int base = inkrows(font::glyph('0')).second;
    for (char d = '0'; d <= '9'; ++d) {
        const auto [t, b] = inkrows(font::glyph(d));
        EXPECT_EQ(b, base) << "'" << d << "'\n" << art(counters);
        EXPECT_GE(b - t + 1, 8) << "'" << d << "'\n" << art(counters);
    }
}

TEST(Font, GlyphsSitAtTheirCodesWithBit7Leftmost) {
    // Characters whose shape pins them down: a table shifted by one code or rows
    // stored upside down or mirrored would break at least one of these.
    const auto under = inkrows(font::glyph('_'));
    const auto minus = inkrows(font::glyph('-'));
    const auto hat = inkrows(font::glyph('^'));
    EXPECT_GT(under.first, minus.second) << art("_-^");
    EXPECT_LT(hat.second, minus.first) << art("_-^");

    // '/' rises to the right, '\' to the left.
    const std::uint8_t* slash = font::glyph('/');
    const auto s = inkrows(slash);
    EXPECT_GT(meancol(slash, s.first), meancol(slash, s.second)) << art("/\\");
    const std::uint8_t* back = font::glyph('\\');
    const auto b = inkrows(back);
    EXPECT_LT(meancol(back, b.first), meancol(back, b.second)) << art("/\\");

    // 'L' has its stem on the left and its foot at the bottom.
    const std::uint8_t* ell = font::glyph('L');
    const auto l = inkrows(ell);
    EXPECT_EQ(std::popcount(ell[l.first]), 1) << art("L");
    EXPECT_GT(std::popcount(ell[l.second]), 3) << art("L");
    EXPECT_LT(meancol(ell, l.first), 3.5) << art("L");
}

}  // namespace
