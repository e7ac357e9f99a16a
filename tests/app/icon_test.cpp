// The icon: the committed SVG is what its generator writes, and an SVG renderer
// draws it as the window's icon is drawn, from the same design.
#include "images/icon.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

const fs::path committed =
    fs::path(DRIFTWELL_SOURCE_DIR) / "desktop" / (std::string(appid) + ".svg");

// Binary mode keeps line ends as they are, which the byte-for-byte comparisons need. A file that
// cannot be opened gives an empty string, so callers check that it exists or compare sizes.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool installed(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(Icon, TheCommittedSvgIsWhatTheDesignWrites) {
    ASSERT_TRUE(fs::exists(committed)) << committed;
    EXPECT_EQ(slurp(committed), iconsvg()) << "run mkicon " << committed.string();
}

TEST(Icon, ATransparentCornerAndBlueDrops) {
    const image img = iconimage(64);
    ASSERT_EQ(img.w, 64);
    ASSERT_EQ(img.h, 64);
    ASSERT_EQ(img.rgba.size(), 64u * 64u * 4u);
    // Rows follow one another without padding: pixel (32, 6) starts at byte (6 * 64 + 32) * 4 =
    // 1664, and [3] from there is its alpha.
    const auto at = [&](int x, int y) { return &img.rgba[(std::size_t(y) * 64 + x) * 4]; };
    EXPECT_EQ(at(0, 0)[3], 0) << "the corner outside the rounded tile";
    EXPECT_EQ(at(32, 6)[3], 255) << "the tile";
    // The pool along the bottom, opaque and clearly blue all along.
    for (int x = 8; x < 56; ++x) {
        const std::uint8_t* p = at(x, 50);
        EXPECT_EQ(p[3], 255) << x;
        // The sum is an int and does not wrap, so a red of 206 or more fails whatever the blue.
        EXPECT_GE(p[2], p[0] + 50) << x;
    }
}

TEST(Icon, AnSvgRendererDrawsItLikeTheWindowIcon) {
    if (!installed("rsvg-convert") || !installed("convert")) {
        GTEST_SKIP() << "rsvg-convert or ImageMagick's convert missing (Debian: librsvg2-bin, "
                        "imagemagick)";
    }
    const fs::path dir = fs::temp_directory_path() / ("driftwell-icon-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path png = dir / "icon.png", raw = dir / "icon.rgba";
    // The quotes let paths hold spaces, and && keeps convert from running after a failed render.
    // The rgba: output is bare bytes, four a pixel, so it lines up with image::rgba.
    const std::string cmd = "rsvg-convert -w 64 -h 64 -o '" + png.string() + "' '" +
                            committed.string() + "' && convert '" + png.string() +
                            "' -depth 8 'rgba:" + raw.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::string theirs = slurp(raw);
    fs::remove_all(dir);
    const image ours = iconimage(64);
    ASSERT_EQ(theirs.size(), ours.rgba.size());

    // Compared premultiplied, so that the colour of nearly transparent pixels,
    // which nobody sees, does not count. Edges are antialiased differently.
    double sum = 0;
    int worst = 0;
    for (std::size_t i = 0; i < theirs.size(); i += 4) {
        // The string holds char, which may be signed: without the cast an alpha of 200 could read
        // as -56.
        const int a = static_cast<std::uint8_t>(theirs[i + 3]);
        const int b = ours.rgba[i + 3];
        for (std::size_t c = 0; c < 4; ++c) {
            // Alpha is compared as it is, colours scaled by it: 200 at alpha 51 counts as 200 * 51
            // / 255 = 40.
            const int p = c == 3 ? a : static_cast<std::uint8_t>(theirs[i + c]) * a / 255;
            const int q = c == 3 ? b : ours.rgba[i + c] * b / 255;
            sum += std::abs(p - q);
            worst = std::max(worst, std::abs(p - q));
        }
    }
    const double mean = sum / static_cast<double>(theirs.size());
    std::printf("icon at 64 px against rsvg-convert: mean difference %.3f, largest %d\n", mean,
                worst);
    EXPECT_LT(mean, 1.5);
    // A few wrong pixels hardly move a mean over 16384 bytes, so the largest difference has its
    // own limit.
    EXPECT_LT(worst, 48);
}

}  // namespace
