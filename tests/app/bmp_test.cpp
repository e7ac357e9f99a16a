// The BMP reader: decoding of every accepted depth, refusal of everything else, the
// black-to-transparent mask, file loading, and the public BMP test corpus.
#include "images/bmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;
using rgba = std::array<std::uint8_t, 4>;

// Appends the low n bytes of v, least significant first, so le(b, 40, 4) adds 28 00 00 00. Higher
// bits are dropped without notice, which is how a 32-bit value ends up in a 2-byte field. n must
// not exceed 8, since a shift by 64 is undefined.
void le(bytes& b, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Overwrites four bytes that already exist and never grows the vector, so at + 4 must not exceed
// b.size(). write() uses it to fill in fields known only later, and the rejection cases use it to
// spoil a finished file.
void poke32(bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

/// A BMP file to be written in memory, with every header field open to change.
/// Pixels are listed top row first: palette indices up to 8 bpp, otherwise the value
/// stored little-endian (0xRRGGBB at 24 bpp, 0xAARRGGBB at 32 bpp). An empty pixel
/// list writes rows of `pad` bytes, so large sizes cost only the file itself.
struct bmpfile {
    char sig[2] = {'B', 'M'};
    // The value is written as given, but the fields behind it come in just two layouts. Anything
    // except 12 writes the full 40 bytes of fields, so 0 or 16 gives a false size over an ordinary
    // header, while 41 or more is padded with zeros up to the stated size.
    std::uint32_t hdrsize = 40;  ///< 12 writes the old core layout
    std::int32_t w = 1;          ///< px
    std::int32_t h = 1;          ///< px
    bool topdown = false;        ///< store rows top first and give a negative height
    std::uint32_t planes = 1;
    int bpp = 24;
    std::uint32_t compression = 0;
    // Because 0 stands for the true size, a file that really states 0 cannot be built with this
    // field.
    std::uint32_t filesize = 0;            ///< bfSize; 0 writes the true size
    std::uint32_t sizeimage = 0;           ///< biSizeImage
    // Optional rather than 0 by default, because a stated count of 0 is a case of its own: it must
    // be possible to write 0 while the palette holds 16 entries.
    std::optional<std::uint32_t> clrused;  ///< defaults to the palette's length
    std::vector<std::uint32_t> palette;    ///< 0xRRGGBB
    std::uint32_t gap = 0;                 ///< bytes between palette and pixels
    std::optional<std::uint32_t> offbits;  ///< defaults to where the pixels start
    // Must be empty or hold at least w * h values: write() indexes it without a check, so a case
    // that enlarges w or h has to clear or refill it.
    std::vector<std::uint32_t> px;
    std::uint8_t pad = 0;      ///< fills row padding and unused trailing bits
    std::size_t trailing = 0;  ///< bytes appended after the pixels

    // Bytes in one stored row, rounded up to a multiple of 4. At 24 bpp a width of 3 gives (72 +
    // 31) / 32 * 4 = 12 bytes for 9 bytes of pixels. The 64-bit product keeps large widths from
    // overflowing, and a width of -3 at 8 bpp gives 7 / 32 * 4 = 0, so such a file simply has
    // empty rows.
    std::size_t stride() const {
        return static_cast<std::size_t>((std::int64_t{w} * bpp + 31) / 32 * 4);
    }

    // Builds the file front to back: file header, info header, palette, gap, rows, trailing bytes.
    // The file size and pixel offset go in as zeros first and are overwritten once the positions
    // they describe are known. Nothing is validated, so contradictory fields come out just as they
    // were set.
    bytes write() const {
        bytes b;
        b.push_back(static_cast<std::uint8_t>(sig[0]));
        b.push_back(static_cast<std::uint8_t>(sig[1]));
        le(b, 0, 4);  // bfSize, filled in at the end
        le(b, 0, 4);  // reserved
        le(b, 0, 4);  // bfOffBits, filled in below
        // Only the header field turns negative; the row loop below keeps counting with the
        // positive h.
        const std::int32_t height = topdown ? -h : h;
        le(b, hdrsize, 4);
        // The core layout has 16-bit dimensions and stops after the bit depth, so compression,
        // sizeimage and clrused have no effect here. Its palette entries take 3 bytes instead of
        // 4.
        if (hdrsize == 12) {
            le(b, static_cast<std::uint32_t>(w), 2);
            le(b, static_cast<std::uint32_t>(height), 2);
            le(b, planes, 2);
            le(b, static_cast<std::uint32_t>(bpp), 2);
        } else {
            le(b, static_cast<std::uint32_t>(w), 4);
            le(b, static_cast<std::uint32_t>(height), 4);
            le(b, planes, 2);
            le(b, static_cast<std::uint32_t>(bpp), 2);
            le(b, compression, 4);
            le(b, sizeimage, 4);
            le(b, 2835, 4);  // 72 dpi
            le(b, 2835, 4);
            le(b, clrused.value_or(static_cast<std::uint32_t>(palette.size())), 4);
            le(b, 0, 4);
            while (b.size() < 14 + hdrsize) b.push_back(0);
        }
        // Little-endian order turns 0xRRGGBB into the blue, green, red order of the format:
        // 0x112233 becomes 33 22 11, followed by a zero byte when entries are 4 bytes long.
        for (std::uint32_t c : palette) le(b, c, hdrsize == 12 ? 3 : 4);
        b.insert(b.end(), gap, 0);
        const std::size_t start = b.size();
        // Taken after the palette and the gap, so the default offset follows both. For base8() it
        // is 14 + 40 + 16 = 70, and with a gap of 37 it is 107.
        poke32(b, 10, offbits.value_or(static_cast<std::uint32_t>(start)));

        for (std::int32_t r = 0; r < h; ++r) {
            // r counts rows in file order and y is the matching row of px. For bottom-up storage
            // with h = 3 the first stored row is y = 2.
            const std::int32_t y = topdown ? r : h - 1 - r;
            // The whole row starts as pad, and pixels then overwrite only their own bits, so
            // whatever they leave over keeps the pad value.
            bytes row(stride(), pad);
            for (std::int32_t x = 0; x < w && !px.empty(); ++x) {
                const std::uint32_t v = px[static_cast<std::size_t>(y) * w + x];
                if (bpp < 8) {
                    const int bit = x * bpp;
                    // The leftmost pixel sits in the highest bits of its byte. At 4 bpp, x = 1
                    // gives bit 4, shift 0 and mask 0x0F; at 1 bpp, x = 0 gives shift 7 and mask
                    // 0x80.
                    const int shift = 8 - bpp - bit % 8;
                    const int m = ((1 << bpp) - 1) << shift;
                    std::uint8_t& byte = row[bit / 8];
                    // Clears the pad bits of this pixel before setting its own. Masking the
                    // shifted value as well keeps an index too large for the depth from spilling
                    // into its neighbours.
                    byte = static_cast<std::uint8_t>((byte & ~m) | ((v << shift) & m));
                } else {
                    for (int i = 0; i < bpp / 8; ++i) {
                        // Low byte first, so 0x123456 at 24 bpp is stored as 56 34 12. At 64 bpp
                        // the upper four bytes are zero, because shifting a 32-bit value by 32 or
                        // more is undefined.
                        row[x * (bpp / 8) + i] =
                            i < 4 ? static_cast<std::uint8_t>(v >> (8 * i)) : 0;
                    }
                }
            }
            b.insert(b.end(), row.begin(), row.end());
        }
        b.insert(b.end(), trailing, 0xAB);
        // Has to come last, since the true size includes the trailing bytes.
        poke32(b, 2, filesize ? filesize : static_cast<std::uint32_t>(b.size()));
        return b;
    }
};

// The pixel in column x of row y as red, green, blue, alpha. Coordinates are not checked, so
// callers first assert that the image exists and has the size they expect.
rgba at(const image& img, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * img.w + x) * 4;
    return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
}

// Splits 0xRRGGBB and adds full alpha: 0x446688 becomes {0x44, 0x66, 0x88, 255}.
rgba opaque(std::uint32_t rgb) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
            static_cast<std::uint8_t>(rgb), 255};
}

/// An image from RGBA rows, top row first.
image make(int w, int h, const std::vector<rgba>& px) {
    // The pixel count is not compared with w * h; a wrong list gives an image whose size fields
    // and data disagree.
    image img{w, h, {}};
    for (const rgba& p : px) img.rgba.insert(img.rgba.end(), p.begin(), p.end());
    return img;
}

/// Some distinct, unremarkable colour for pixel i.
std::uint32_t colour(std::uint32_t i) {
    // The product wraps modulo 2^32, and >> binds tighter than &, so the result is bits 8 to 31: i
    // = 1 gives 0x9E3779. Pixel 0 comes out as black, which matters only where masking is
    // involved.
    return (i * 2654435761u) >> 8 & 0xFFFFFF;
}

/// A valid 8-bit, 3 x 2 file with a 4-colour palette, to be spoiled by the rejection cases.
bmpfile base8() {
    // Three 8-bit pixels leave one padding byte per row, and the highest index used, 3, is the
    // last palette entry, so an index of 4 is the first one out of range. The file is 78 bytes
    // long. The offsets and cut positions in the rejection cases are counted from this layout and
    // must be recounted if it changes.
    bmpfile f;
    f.bpp = 8;
    f.w = 3;
    f.h = 2;
    f.palette = {0x112233, 0x445566, 0x778899, 0xAABBCC};
    f.px = {0, 1, 2, 3, 2, 1};
    return f;
}

// ---------------------------------------------------------------------------------------
// Accepted depths

TEST(ReadBmp, Decodes24BitRowsBottomUpForAnyPadding) {
    // A 24-bit row holds 3 * w bytes, so these widths need 1, 2, 3, 0, 1 and 3 bytes of padding,
    // which covers each possible amount.
    for (std::int32_t w : {1, 2, 3, 4, 5, 7}) {
        bmpfile f;
        f.w = w;
        f.h = 3;
        // A non-zero filler makes a reader that takes padding for pixels, or gets the row length
        // wrong, return visibly wrong colours.
        f.pad = 0xEE;
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(w * 3); ++i) {
            f.px.push_back(colour(i));
        }
        const auto img = readbmp(f.write());
        ASSERT_TRUE(img) << "width " << w;
        ASSERT_EQ(img->w, w);
        ASSERT_EQ(img->h, 3);
        ASSERT_EQ(img->rgba.size(), static_cast<std::size_t>(w * 3 * 4));
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < w; ++x) {
                EXPECT_EQ(at(*img, x, y), opaque(f.px[y * w + x])) << w << ": " << x << "," << y;
            }
        }
    }
}

TEST(ReadBmp, DecodesPaletteDepthsForAnyWidth) {
    struct depth {
        int bpp;
        std::vector<std::int32_t> widths;
    };
    // The widths straddle the points where a row grows. At 1 bpp, 7, 8 and 9 lie around a full
    // byte and 31, 32 and 33 around a full 4-byte row; at 4 bpp a width of 8 fills the 4 bytes and
    // 9 starts the next group.
    const depth depths[] = {
        {1, {1, 2, 7, 8, 9, 17, 31, 32, 33}}, {4, {1, 2, 3, 5, 8, 9}}, {8, {1, 2, 3, 4, 5}}};
    for (const depth& d : depths) {
        for (std::int32_t w : d.widths) {
            bmpfile f;
            f.bpp = d.bpp;
            f.w = w;
            f.h = 3;
            f.pad = 0xFF;  // stray bits past the last pixel are not pixels
            // At 4 and 8 bpp the palette is deliberately shorter than the depth allows. The 0xFF
            // filler then reads as index 15 or 255, past the 11 or 200 entries, so a reader that
            // range-checks leftover bits as if they were pixels would refuse the file.
            const std::uint32_t n = d.bpp == 1 ? 2 : d.bpp == 4 ? 11 : 200;
            for (std::uint32_t i = 0; i < n; ++i) f.palette.push_back(colour(i + 1000));
            for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(w * 3); ++i) {
                // The modulo keeps each index inside the palette. The i / 5 term breaks up the
                // plain alternation that i * 7 alone would give with two colours: pixels 4 and 5
                // both get index 0.
                f.px.push_back((i * 7 + i / 5) % n);
            }
            const auto img = readbmp(f.write());
            ASSERT_TRUE(img) << d.bpp << " bpp, width " << w;
            ASSERT_EQ(img->w, w);
            ASSERT_EQ(img->h, 3);
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < w; ++x) {
                    EXPECT_EQ(at(*img, x, y), opaque(f.palette[f.px[y * w + x]]))
                        << d.bpp << " bpp, width " << w << ": " << x << "," << y;
                }
            }
        }
    }
}

TEST(ReadBmp, PaletteOfZeroColoursMeansFull) {
    bmpfile f;
    f.bpp = 4;
    f.w = 4;
    f.h = 1;
    for (std::uint32_t i = 0; i < 16; ++i) f.palette.push_back(colour(i));
    // The header states 0 while all 16 entries are in the file. A reader that took the count
    // literally would find indices 15, 9 and 14 past the end of the palette.
    f.clrused = 0;
    f.px = {15, 0, 9, 14};
    const auto img = readbmp(f.write());
    ASSERT_TRUE(img);
    EXPECT_EQ(at(*img, 0, 0), opaque(colour(15)));
    EXPECT_EQ(at(*img, 3, 0), opaque(colour(14)));
}

TEST(ReadBmp, Keeps32BitAlphaAndBlack) {
    bmpfile f;
    f.bpp = 32;
    f.w = 3;
    f.h = 2;
    // One alpha above zero is enough for the alpha channel to be taken as real, so the first pixel
    // keeps its alpha of 0. The black pixels check that readbmp() itself does no masking.
    f.px = {0x00102030, 0x80405060, 0xFF708090, 0xC8000000, 0x07A0B0C0, 0x01000000};
    const auto img = readbmp(f.write());
    ASSERT_TRUE(img);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into more macro arguments.
    EXPECT_EQ(at(*img, 0, 0), (rgba{0x10, 0x20, 0x30, 0x00}));
    EXPECT_EQ(at(*img, 1, 0), (rgba{0x40, 0x50, 0x60, 0x80}));
    EXPECT_EQ(at(*img, 2, 0), (rgba{0x70, 0x80, 0x90, 0xFF}));
    EXPECT_EQ(at(*img, 0, 1), (rgba{0, 0, 0, 0xC8}));
    EXPECT_EQ(at(*img, 1, 1), (rgba{0xA0, 0xB0, 0xC0, 0x07}));
    EXPECT_EQ(at(*img, 2, 1), (rgba{0, 0, 0, 0x01}));
}

TEST(ReadBmp, Takes32BitWithEveryAlphaZeroAsOpaque) {
    bmpfile f;
    f.bpp = 32;
    f.w = 2;
    f.h = 2;
    // With no alpha above zero anywhere, the fourth byte is taken as unused, and even the all-zero
    // pixel must come out as opaque black. Compare the previous test, where a single zero alpha
    // among others is kept.
    f.px = {0x00102030, 0x00000000, 0x00FFFFFF, 0x00010203};
    const auto img = readbmp(f.write());
    ASSERT_TRUE(img);
    EXPECT_EQ(at(*img, 0, 0), opaque(0x102030));
    EXPECT_EQ(at(*img, 1, 0), opaque(0x000000));
    EXPECT_EQ(at(*img, 0, 1), opaque(0xFFFFFF));
    EXPECT_EQ(at(*img, 1, 1), opaque(0x010203));
}

TEST(ReadBmp, IgnoresUntrustedSizesAndHonoursTheOffset) {
    const bmpfile plain = base8();
    const auto want = readbmp(plain.write());
    ASSERT_TRUE(want);
    // Each case changes something that must not affect the picture, so the result is compared byte
    // for byte with the plain file's. The gap and the longer palette do move the pixels, to 107
    // and to 54 + 1024 = 1078, and write() states the new offset, so they pass only if the reader
    // follows it.
    const std::vector<std::pair<const char*, std::function<void(bmpfile&)>>> cases = {
        {"bfSize wrong", [](bmpfile& f) { f.filesize = 0xFFFFFFF0; }},
        {"biSizeImage wrong", [](bmpfile& f) { f.sizeimage = 0x7EED0000; }},
        {"gap before pixels", [](bmpfile& f) { f.gap = 37; }},
        {"bytes after pixels", [](bmpfile& f) { f.trailing = 5; }},
        {"unused palette entries", [](bmpfile& f) { f.palette.resize(256, 0xFFFFFF); }},
    };
    for (const auto& [name, spoil] : cases) {
        bmpfile f = plain;
        spoil(f);
        const auto img = readbmp(f.write());
        ASSERT_TRUE(img) << name;
        EXPECT_EQ(img->rgba, want->rgba) << name;
    }

    // A 24-bit file may carry a colour table; its pixels do not use it.
    bmpfile t;
    t.w = 2;
    t.px = {0x123456, 0x654321};
    // Three black entries: if the table were used for the pixels, the two colours below would be
    // lost.
    t.palette = {0, 0, 0};
    const auto img = readbmp(t.write());
    ASSERT_TRUE(img);
    EXPECT_EQ(at(*img, 0, 0), opaque(0x123456));
    EXPECT_EQ(at(*img, 1, 0), opaque(0x654321));
}

TEST(ReadBmp, AcceptsTheLargestAllowedSizes) {
    bmpfile wide;  // 16384 x 1
    // One bit per pixel keeps the files small: the 4096 x 4096 one takes 512 * 4096 bytes, 2 MiB.
    // With px left empty the rows are zeros, which are valid indices into the palette.
    wide.bpp = 1;
    wide.palette = {0x000000, 0xFFFFFF};
    wide.w = 16384;
    const auto a = readbmp(wide.write());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->w, 16384);

    bmpfile square = wide;  // 4096 x 4096, the pixel cap exactly
    square.w = 4096;
    square.h = 4096;
    const auto b = readbmp(square.write());
    ASSERT_TRUE(b);
    // The decoded image is 64 MiB, four bytes for each pixel, whatever the depth of the file.
    EXPECT_EQ(b->rgba.size(), std::size_t{4096} * 4096 * 4);
}

// ---------------------------------------------------------------------------------------
// Refused files

TEST(ReadBmp, RefusesEverythingElse) {
    using spoil = std::function<bytes()>;
    // Wraps a change to base8() in a function that builds the spoilt file when called, so the
    // large ones are made one at a time in the loop below. The change is captured by copy because
    // the returned function outlives this call's parameter.
    const auto with = [](std::function<void(bmpfile&)> change) -> spoil {
        return [change] {
            bmpfile f = base8();
            change(f);
            return f.write();
        };
    };
    // Keeps the first `keep` bytes of the valid file. The min() matters because resize() to a
    // larger size would append zeros instead of cutting.
    const auto cut = [](std::size_t keep) -> spoil {
        return [keep] {
            bytes b = base8().write();
            b.resize(std::min(keep, b.size()));
            return b;
        };
    };
    // Counts from the end instead; drop must not exceed the file's length, or the unsigned
    // subtraction wraps to a huge size.
    const auto cutfromend = [](std::size_t drop) -> spoil {
        return [drop] {
            bytes b = base8().write();
            b.resize(b.size() - drop);
            return b;
        };
    };
    // base8(): 14 + 40 header bytes, 16 palette bytes, pixels at 70, 2 rows of 4 bytes.
    const std::vector<std::pair<const char*, spoil>> cases = {
        {"signature BA", with([](bmpfile& f) { f.sig[1] = 'A'; })},
        {"signature bm", with([](bmpfile& f) { f.sig[0] = 'b', f.sig[1] = 'm'; })},
        {"signature MB", with([](bmpfile& f) { f.sig[0] = 'M', f.sig[1] = 'B'; })},
        {"core header (12)", with([](bmpfile& f) { f.hdrsize = 12; })},
        {"header size 0", with([](bmpfile& f) { f.hdrsize = 0; })},
        {"header size 16", with([](bmpfile& f) { f.hdrsize = 16; })},
        {"header size 41", with([](bmpfile& f) { f.hdrsize = 41; })},
        {"header size 64", with([](bmpfile& f) { f.hdrsize = 64; })},
        {"V4 header (108)", with([](bmpfile& f) { f.hdrsize = 108; })},
        {"V5 header (124)", with([](bmpfile& f) { f.hdrsize = 124; })},
        {"RLE8 (1)", with([](bmpfile& f) { f.compression = 1; })},
        {"RLE4 (2)", with([](bmpfile& f) { f.compression = 2; })},
        {"bit fields (3)",
         with([](bmpfile& f) { f.bpp = 32, f.palette.clear(), f.gap = 12, f.compression = 3; })},
        {"JPEG (4)", with([](bmpfile& f) { f.compression = 4; })},
        {"PNG (5)", with([](bmpfile& f) { f.compression = 5; })},
        {"alpha bit fields (6)", with([](bmpfile& f) { f.compression = 6; })},
        {"top-down rows", with([](bmpfile& f) { f.topdown = true; })},
        {"16 bpp", with([](bmpfile& f) { f.bpp = 16, f.palette.clear(); })},
        {"2 bpp", with([](bmpfile& f) { f.bpp = 2; })},
        {"0 bpp", with([](bmpfile& f) { f.bpp = 0, f.palette.clear(), f.px.clear(); })},
        {"64 bpp", with([](bmpfile& f) { f.bpp = 64, f.palette.clear(); })},
        {"planes 0", with([](bmpfile& f) { f.planes = 0; })},
        {"planes 2", with([](bmpfile& f) { f.planes = 2; })},
        {"width 0", with([](bmpfile& f) { f.w = 0, f.px.clear(); })},
        {"negative width", with([](bmpfile& f) { f.w = -3, f.px.clear(); })},
        {"height 0", with([](bmpfile& f) { f.h = 0, f.px.clear(); })},
        {"width 16385 (data present)",
         with([](bmpfile& f) { f.w = 16385, f.h = 1, f.px.clear(); })},
        {"height 16385 (data present)",
         with([](bmpfile& f) { f.w = 1, f.h = 16385, f.px.clear(); })},
        {"4097 x 4097 at 1 bpp (data present)", with([](bmpfile& f) {
             // Both sides are far below 16384, so only the limit on the total can refuse this:
             // 4097 * 4097 is 16785409, just over 4096 * 4096 = 16777216. The palette is cut to 2
             // entries because more than that is refused at 1 bpp by itself.
             f.bpp = 1, f.palette.resize(2), f.w = 4097, f.h = 4097, f.px.clear();
         })},
        {"3000000 x 2000000 header only",
         [] {
             // The size is poked into a finished small file, at byte 18 for the width and 22 for
             // the height, since write() would really produce the rows. The product, 6 * 10^12,
             // does not fit in 32 bits, so size arithmetic that wraps could make the file look
             // long enough.
             bytes b = base8().write();
             poke32(b, 18, 3000000);
             poke32(b, 22, 2000000);
             return b;
         }},
        {"width 0x7FFFFFFF header only",
         [] {
             // The largest 32-bit signed width: turning it into a row length in 32-bit arithmetic
             // would overflow.
             bytes b = base8().write();
             poke32(b, 18, 0x7FFFFFFF);
             return b;
         }},
        {"height -0x80000000 header only",
         [] {
             // The one 32-bit height whose negation does not fit in 32 bits. It has to be poked
             // in, because write() would have to negate an int32 to reach it.
             bytes b = base8().write();
             poke32(b, 22, 0x80000000);
             return b;
         }},
        {"index past a short palette (8 bpp)", with([](bmpfile& f) { f.px[4] = 4; })},
        {"index past a short palette (4 bpp)",
         with([](bmpfile& f) { f.bpp = 4, f.palette.resize(12), f.px[5] = 15; })},
        {"index past a one-colour palette (1 bpp)",
         with([](bmpfile& f) { f.bpp = 1, f.palette.resize(1), f.px = {0, 0, 0, 0, 0, 1}; })},
        {"257 colours at 8 bpp", with([](bmpfile& f) { f.palette.resize(257); })},
        {"3 colours at 1 bpp",
         with([](bmpfile& f) { f.bpp = 1, f.palette.resize(3), f.px = {0, 1, 0, 1, 0, 1}; })},
        {"colour count 0x40000000", with([](bmpfile& f) { f.clrused = 0x40000000; })},
        {"colour count 0xFFFFFFFF", with([](bmpfile& f) { f.clrused = 0xFFFFFFFF; })},
        {"offset 0", with([](bmpfile& f) { f.offbits = 0; })},
        {"offset inside the headers", with([](bmpfile& f) { f.offbits = 53; })},
        {"offset inside the palette", with([](bmpfile& f) { f.offbits = 69; })},
        {"offset one too far", with([](bmpfile& f) { f.offbits = 71; })},
        {"offset at the end", with([](bmpfile& f) { f.offbits = 78; })},
        {"offset past the end", with([](bmpfile& f) { f.offbits = 79; })},
        {"offset 0xFFFFFFFF", with([](bmpfile& f) { f.offbits = 0xFFFFFFFF; })},
        {"empty", cut(0)},
        {"cut at 1", cut(1)},
        {"cut at 2", cut(2)},
        {"cut in the file header", cut(13)},
        {"cut after the file header", cut(14)},
        {"cut in the info header", cut(30)},
        {"cut at the end of the info header (less 1)", cut(53)},
        {"cut before the palette", cut(54)},
        {"cut in the palette", cut(69)},
        {"cut before the pixels", cut(70)},
        {"cut in the first row", cut(73)},
        {"cut after the first row", cut(74)},
        {"last padding byte missing", cutfromend(1)},
    };
    for (const auto& [name, build] : cases) {
        const bytes b = build();
        EXPECT_FALSE(readbmp(b)) << name;
    }
    // If the base file were itself refused, the cases above would pass without testing what they
    // name.
    ASSERT_TRUE(readbmp(base8().write())) << "the unspoilt file must pass";
}

// ---------------------------------------------------------------------------------------
// Masking

constexpr rgba black{0, 0, 0, 255};

TEST(Mask, AveragesTheOriginalNonBlackNeighboursTruncated) {
    image img = make(3, 3,
                     {{10, 20, 30, 255},
                      black,
                      {11, 21, 31, 255},  //
                      {1, 0, 0, 255},
                      black,
                      {0, 0, 1, 255},  //
                      {255, 255, 255, 255},
                      {100, 0, 7, 255},
                      {0, 50, 0, 255}});
    // mask() works in place, so the pixels expected to stay as they were need a copy to compare
    // with.
    const image before = img;
    // Averages must come from the image as it was. If the new top middle colour (5, 10, 15)
    // counted too, red at the centre would be (377 + 5) / 8 = 47 instead of 377 / 7 = 53.
    mask(img);
    // Top middle: (10,20,30), (11,21,31), (1,0,0), (0,0,1) -> 22/4, 41/4, 62/4.
    EXPECT_EQ(at(img, 1, 0), (rgba{5, 10, 15, 0}));
    // Centre: the seven pixels around it that are not black; the top middle one was
    // black before masking and stays out even though it has a colour by now.
    EXPECT_EQ(at(img, 1, 1), (rgba{377 / 7, 346 / 7, 324 / 7, 0}));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            // These two were black and are checked above; the other seven must keep both colour
            // and alpha.
            if ((x == 1 && y == 0) || (x == 1 && y == 1)) continue;
            EXPECT_EQ(at(img, x, y), at(before, x, y)) << x << "," << y;
        }
    }
}

TEST(Mask, StaysInsideTheImageAtEdgesAndCorners) {
    const rgba a{90, 60, 30, 255};
    const rgba b{7, 8, 9, 255};
    image img = make(4, 3,
                     {black, black, black, black,  //
                      black, a, black, black,      //
                      black, black, black, b});
    mask(img);
    // The two black pixels that touch both a and b, at (2, 1) and (2, 2), get the truncated mean
    // (48, 34, 19).
    const rgba ab{(90 + 7) / 2, (60 + 8) / 2, (30 + 9) / 2, 0};
    // Black pixels touching only a or only b take that colour unchanged. The top right one touches
    // neither and turns transparent black, so colour spreads by one pixel and no further.
    const std::vector<rgba> want = {{90, 60, 30, 0},
                                    {90, 60, 30, 0},
                                    {90, 60, 30, 0},
                                    {0, 0, 0, 0},  //
                                    {90, 60, 30, 0},
                                    a,
                                    ab,
                                    {7, 8, 9, 0},  //
                                    {90, 60, 30, 0},
                                    {90, 60, 30, 0},
                                    ab,
                                    b};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(at(img, x, y), want[y * 4 + x]) << x << "," << y;
        }
    }
}

TEST(Mask, ThinImages) {
    image col = make(1, 3, {black, {9, 9, 9, 255}, black});
    mask(col);
    EXPECT_EQ(col.rgba, make(1, 3, {{9, 9, 9, 0}, {9, 9, 9, 255}, {9, 9, 9, 0}}).rgba);

    // A single pixel has no neighbours at all, so the average has nothing to divide by and the
    // result must fall back to zeros.
    image dot = make(1, 1, {black});
    mask(dot);
    EXPECT_EQ(at(dot, 0, 0), (rgba{0, 0, 0, 0}));
}

TEST(Mask, AllBlackBecomesTransparentBlack) {
    image img = make(3, 2, std::vector<rgba>(6, black));
    mask(img);
    EXPECT_EQ(img.rgba, std::vector<std::uint8_t>(6 * 4, 0));
}

TEST(Mask, JudgesColourOnlyAndMakesTheRestOpaque) {
    // Alpha plays no part in what counts as black; nearly black is not black.
    image img = make(3, 1, {{0, 0, 0, 17}, {0, 0, 1, 0}, {200, 100, 50, 3}});
    // The left pixel is black despite its alpha of 17 and takes the colour of its one neighbour,
    // which counts although its own alpha is 0. The other two keep their colours while their
    // alphas of 0 and 3 are replaced by 255.
    mask(img);
    EXPECT_EQ(at(img, 0, 0), (rgba{0, 0, 1, 0}));
    EXPECT_EQ(at(img, 1, 0), (rgba{0, 0, 1, 255}));
    EXPECT_EQ(at(img, 2, 0), (rgba{200, 100, 50, 255}));
}

TEST(Mask, LeavesAnInconsistentImageAlone) {
    // A 3 x 3 image needs 36 bytes and this one has 8, so looping over w and h without comparing
    // them with the data would run past the end.
    image img{3, 3, std::vector<std::uint8_t>(8, 0)};
    mask(img);
    EXPECT_EQ(img.rgba, std::vector<std::uint8_t>(8, 0));
}

// ---------------------------------------------------------------------------------------
// Loading files

class LoadBmpFile : public ::testing::Test {
protected:
    // Runs before each test of the fixture. The test's name in the path keeps one test's files
    // apart from another's, and create_directories() accepts a folder that already exists.
    void SetUp() override {
        dir =
            std::filesystem::temp_directory_path() /
            ("driftwell-bmp-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Writes the bytes under the test's folder and returns the path for loadbmp(). The stream is a
    // temporary that is closed at the end of its statement, so the file is complete before anyone
    // reads it. Writing a name again replaces the old contents.
    std::string put(const std::string& name, const bytes& b) const {
        const std::filesystem::path p = dir / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        return p.string();
    }

    std::filesystem::path dir;
};

TEST_F(LoadBmpFile, MasksAllButThirtyTwoBit) {
    // One row of two pixels: the black one has a single coloured neighbour, so after masking it
    // must carry exactly that colour with alpha 0.
    bmpfile f24;
    f24.w = 2;
    f24.px = {0x000000, 0x446688};
    const auto a = loadbmp(put("a.bmp", f24.write()));
    ASSERT_TRUE(a);
    EXPECT_EQ(at(*a, 0, 0), (rgba{0x44, 0x66, 0x88, 0}));
    EXPECT_EQ(at(*a, 1, 0), opaque(0x446688));

    bmpfile f8 = f24;
    f8.bpp = 8;
    // Black is entry 1 here rather than 0, so the mask has to go by the decoded colour and not by
    // the palette index.
    f8.palette = {0x446688, 0x000000};
    f8.px = {1, 0};
    const auto b = loadbmp(put("b.bmp", f8.write()));
    ASSERT_TRUE(b);
    EXPECT_EQ(at(*b, 0, 0), (rgba{0x44, 0x66, 0x88, 0}));

    bmpfile f32 = f24;
    f32.bpp = 32;
    // At 32 bpp the file's own alpha decides: the black pixel stays black with alpha 0xC8 instead
    // of taking its neighbour's colour.
    f32.px = {0xC8000000, 0x40446688};
    const auto c = loadbmp(put("c.bmp", f32.write()));
    ASSERT_TRUE(c);
    EXPECT_EQ(at(*c, 0, 0), (rgba{0, 0, 0, 0xC8}));
    EXPECT_EQ(at(*c, 1, 0), (rgba{0x44, 0x66, 0x88, 0x40}));

    // The bytes alone, as a web page hands them over, give the same images.
    for (const bmpfile* f : {&f24, &f8, &f32}) {
        // One file of each kind goes through both entry points, so decodebmp() has to follow the
        // same rule about which depths are masked. The name same.bmp is overwritten on each pass.
        const bytes file = f->write();
        const auto fromfile = loadbmp(put("same.bmp", file));
        const auto frombytes = decodebmp(file);
        ASSERT_TRUE(fromfile && frombytes);
        EXPECT_EQ(frombytes->rgba, fromfile->rgba) << f->bpp << " bits";
    }
}

TEST_F(LoadBmpFile, NoImageFromMissingOrUnfitFiles) {
    EXPECT_FALSE(loadbmp((dir / "absent.bmp").string()));
    // Kept apart from the absent file because on some systems opening a folder succeeds and only
    // reading it fails.
    EXPECT_FALSE(loadbmp(dir.string()));  // a folder
    EXPECT_FALSE(loadbmp(put("empty.bmp", {})));
    EXPECT_FALSE(loadbmp(put("text.bmp", {'h', 'e', 'l', 'l', 'o'})));
    bytes cut = base8().write();
    // Drops the last padding byte. The pixels are all still there, but the file must be refused as
    // incomplete.
    cut.pop_back();
    EXPECT_FALSE(loadbmp(put("cut.bmp", cut)));
}

// ---------------------------------------------------------------------------------------
// The public BMP test corpus

const std::filesystem::path suite = BMPSUITE_DIR;

// Reads a file's raw bytes; stream buffer iterators do not skip whitespace as formatted input
// would. A file that cannot be opened gives an empty vector, which readbmp() refuses, so the tests
// report it under its name.
bytes slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// FNV-1a, 64 bits.
std::uint64_t fnv(const std::vector<std::uint8_t>& b) {
    // The exclusive or must come before the multiplication, and the product must wrap at 64 bits,
    // or the results would not match the hashes listed below. Empty input returns the starting
    // value.
    std::uint64_t h = 0xcbf29ce484222325u;
    for (std::uint8_t c : b) h = (h ^ c) * 0x100000001b3u;
    return h;
}

/// The corpus files in the accepted form: uncompressed, 40-byte header, bottom-up,
/// 1/4/8/24/32 bpp, palette no longer than the depth allows and never overrun. The
/// four from b/ are pal1.bmp with a wrong file size, image size or density, fields
/// the reader does not use.
const std::set<std::string> accepted = {
    "g/pal1.bmp",          "g/pal1bg.bmp",         "g/pal1wb.bmp",        "g/pal4.bmp",
    "g/pal4gs.bmp",        "g/pal8-0.bmp",         "g/pal8.bmp",          "g/pal8gs.bmp",
    "g/pal8nonsquare.bmp", "g/pal8w124.bmp",       "g/pal8w125.bmp",      "g/pal8w126.bmp",
    "g/rgb24.bmp",         "g/rgb24pal.bmp",       "g/rgb32.bmp",         "q/pal1p1.bmp",
    "q/pal8offs.bmp",      "q/pal8os2v2-40sz.bmp", "q/rgb24largepal.bmp", "q/rgb32fakealpha.bmp",
    "b/badbitssize.bmp",   "b/baddens1.bmp",       "b/baddens2.bmp",      "b/badfilesize.bmp",
};

// A macro rather than a function, because GTEST_SKIP() returns from the function it stands in;
// inside a helper it would leave the helper and the test would carry on.
#define NEED_SUITE()                                                       \
    if (!std::filesystem::is_directory(suite)) {                           \
        GTEST_SKIP() << "BMP test corpus not found at " << suite.string(); \
    }

TEST(BmpSuite, AcceptsExactlyTheAcceptedForm) {
    NEED_SUITE();
    // Collects the names found on disk. Without it, an accepted file that is absent from the
    // corpus would never be looked at and nobody would notice.
    std::set<std::string> seen;
    for (const char* folder : {"g", "q", "b", "x"}) {
        int yes = 0;
        int all = 0;
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(suite / folder)) {
            if (e.is_regular_file()) files.push_back(e.path());
        }
        // Directory iteration has no specified order; sorting keeps failure messages in the same
        // order from run to run.
        std::sort(files.begin(), files.end());
        for (const auto& p : files) {
            const std::string name = std::string(folder) + "/" + p.filename().string();
            seen.insert(name);
            std::optional<image> img = readbmp(slurp(p));
            // Checks both directions: a listed file that is refused fails, and so does an unlisted
            // one that decodes.
            EXPECT_EQ(img.has_value(), accepted.count(name) == 1) << name;
            if (img) {
                EXPECT_EQ(img->rgba.size(), static_cast<std::size_t>(img->w) * img->h * 4);
                // The result is not compared with anything; this just runs the mask over real
                // pictures of varied sizes.
                mask(*img);
            }
            yes += img.has_value();
            ++all;
        }
        // Printed for information only; the counts are not checked.
        std::printf("bmpsuite %s/: %d of %d accepted\n", folder, yes, all);
    }
    for (const std::string& name : accepted) EXPECT_EQ(seen.count(name), 1u) << name << " absent";
}

TEST(BmpSuite, DecodesLikeAnIndependentReader) {
    NEED_SUITE();
    // FNV-1a of the RGBA bytes that ImageMagick 6.9 (`convert FILE -depth 8 rgba:-`) gives
    // for each file; it also reads the all-zero fourth byte of rgb32.bmp as opaque.
    // ImageMagick refuses b/badfilesize.bmp for its file size field; its pixels are
    // those of g/pal1.bmp.
    const std::map<std::string, std::uint64_t> want = {
        {"g/pal1.bmp", 0x5b87dcabe9e9f525},          {"g/pal1bg.bmp", 0x090160b8f8e7ece5},
        {"g/pal1wb.bmp", 0x5b87dcabe9e9f525},        {"g/pal4.bmp", 0xad00074acbb458dd},
        {"g/pal4gs.bmp", 0x24f5e32400e8e986},        {"g/pal8-0.bmp", 0xb6a8550b3d91a208},
        {"g/pal8.bmp", 0xb6a8550b3d91a208},          {"g/pal8gs.bmp", 0xd4cb3e0edabc7a5b},
        {"g/pal8nonsquare.bmp", 0x3d7bc072aeb775ec}, {"g/pal8w124.bmp", 0xbb0cfd2bb6cfde89},
        {"g/pal8w125.bmp", 0xb88da87005d4fd97},      {"g/pal8w126.bmp", 0xc0875cabf32aeac1},
        {"g/rgb24.bmp", 0xa9a2b59c29065ccb},         {"g/rgb24pal.bmp", 0xa9a2b59c29065ccb},
        {"g/rgb32.bmp", 0xa9a2b59c29065ccb},         {"q/pal1p1.bmp", 0x3c236604b0f57da5},
        {"q/pal8offs.bmp", 0xb6a8550b3d91a208},      {"q/pal8os2v2-40sz.bmp", 0xb6a8550b3d91a208},
        {"q/rgb24largepal.bmp", 0xa9a2b59c29065ccb}, {"q/rgb32fakealpha.bmp", 0x908a80436291cb7f},
        {"b/badbitssize.bmp", 0x5b87dcabe9e9f525},   {"b/baddens1.bmp", 0x5b87dcabe9e9f525},
        {"b/baddens2.bmp", 0x5b87dcabe9e9f525},      {"b/badfilesize.bmp", 0x5b87dcabe9e9f525},
    };
    // Uses readbmp() and not loadbmp(), since masking would change the pixels being hashed. The
    // hash covers alpha too. Equal hashes in the table mean the same picture from different files,
    // as with g/pal8.bmp and q/pal8offs.bmp, or g/rgb24.bmp and g/rgb32.bmp.
    for (const auto& [name, hash] : want) {
        const auto img = readbmp(slurp(suite / name));
        ASSERT_TRUE(img) << name;
        EXPECT_EQ(fnv(img->rgba), hash) << name;
    }
}

TEST(BmpSuite, SameDrawingAtEveryDepth) {
    NEED_SUITE();
    // The suite draws one 127 x 64 picture: four colour bands (red, green, blue, grey)
    // fading from the top, with "BMP" in white letters outlined in black across the
    // middle; the palette versions are quantised copies of the 24-bit one.
    std::map<std::string, image> img;
    for (const char* name :
         {"g/rgb24.bmp", "g/rgb32.bmp", "g/pal8.bmp", "g/pal4.bmp", "g/pal1.bmp"}) {
        auto i = readbmp(slurp(suite / name));
        ASSERT_TRUE(i) << name;
        ASSERT_EQ(i->w, 127) << name;
        ASSERT_EQ(i->h, 64) << name;
        img[name] = std::move(*i);
    }
    // Compares alpha as well, so it holds only because the unused fourth byte of the 32-bit file
    // is read as opaque.
    EXPECT_EQ(img["g/rgb32.bmp"].rgba, img["g/rgb24.bmp"].rgba);
    // The 1-bit version is left out, as two colours cannot hold the red, green and blue bands.
    for (const char* name : {"g/rgb24.bmp", "g/pal8.bmp", "g/pal4.bmp"}) {
        const image& i = img[name];
        EXPECT_EQ(at(i, 0, 0), opaque(0xFF0000)) << name;   // red band, top
        EXPECT_EQ(at(i, 32, 0), opaque(0x00FF00)) << name;  // green band, top
        EXPECT_EQ(at(i, 64, 0), opaque(0x0000FF)) << name;  // blue band, top
        EXPECT_EQ(at(i, 0, 63), opaque(0x000000)) << name;  // bottom left is dark
    }
    // Every pure white pixel of the 24-bit picture (the letters) is white at each depth.
    const image& full = img["g/rgb24.bmp"];
    int white = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 127; ++x) {
            // The 24-bit picture is the reference. The check goes one way: a palette version may
            // have further white pixels, since quantising can round light colours up to white.
            if (at(full, x, y) != opaque(0xFFFFFF)) continue;
            ++white;
            for (const char* name : {"g/pal8.bmp", "g/pal4.bmp", "g/pal1.bmp"}) {
                EXPECT_EQ(at(img[name], x, y), opaque(0xFFFFFF)) << name << " " << x << "," << y;
            }
        }
    }
    // Makes sure the loop above compared something; with no white pixels found it would pass
    // without a single check.
    EXPECT_GT(white, 300);
}

TEST(BmpSuite, LoadsAndMasksThePicture) {
    NEED_SUITE();
    const auto img = loadbmp((suite / "g/pal8.bmp").string());
    ASSERT_TRUE(img);
    // Only alpha is checked here, because the colour depends on the neighbours. The test before
    // this one shows that the same corner decodes as opaque black, so the zero comes from the mask
    // that loadbmp() applies at 8 bpp.
    EXPECT_EQ(at(*img, 0, 63)[3], 0);  // black corner: transparent
    EXPECT_EQ(at(*img, 0, 0), opaque(0xFF0000));
}

}  // namespace
