// Writes Driftwell's particle sprite: a soft round blob on black, as an
// uncompressed 24-bit BMP (40-byte info header, rows bottom-up, padded to 4).
// Black is transparent when the program loads it, so only the blob is drawn;
// its grey levels are multiplied by the particle colour and added to the screen.
//
// Usage: mkblob out.bmp
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {
constexpr int size = 32;          ///< px, both ways
constexpr double rim = 0.15;      ///< brightness at the rim, 0..1 of white
constexpr int headers = 14 + 40;  ///< file header + info header, bytes

/// Brightness 0..255 of pixel (x, y): white at the centre falling to a dim grey
/// at the rim, black outside it. Never 0 inside, so the whole disc stays opaque.
int level(int x, int y) {
    const double r = size / 2.0;                                // rim radius, px
    const double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;  // 0 at the centre, 1 at the rim
    if (d >= 1) return 0;
    const double v = rim + (1 - rim) * (1 - d) * (1 - d);
    return static_cast<int>(std::lround(v * 255));
}

void put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkblob out.bmp\n");
        return 2;
    }
    const std::uint32_t stride = (size * 3 + 3) / 4 * 4;  // bytes a row, padded to 4
    const std::uint32_t pixels = stride * size;

    std::vector<std::uint8_t> out;
    // File header.
    out.push_back('B');
    out.push_back('M');
    put32(out, headers + pixels);  // file size
    put32(out, 0);                 // reserved
    put32(out, headers);           // offset of the pixels
    // Info header.
    put32(out, 40);      // its size
    put32(out, size);    // width
    put32(out, size);    // height; positive: rows bottom-up
    put16(out, 1);       // planes
    put16(out, 24);      // bits per pixel
    put32(out, 0);       // no compression
    put32(out, pixels);  // image size
    put32(out, 2835);    // 72 dpi, as pixels per metre
    put32(out, 2835);
    put32(out, 0);  // palette colours
    put32(out, 0);  // important colours
    // Pixels, bottom row first, each blue, green, red.
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            const auto v = static_cast<std::uint8_t>(level(x, y));
            out.insert(out.end(), {v, v, v});
        }
        out.resize(out.size() + (stride - size * 3), 0);
    }

    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (std::fclose(f) != 0 || !ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
