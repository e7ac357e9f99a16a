// Writes Driftwell's icon files from the design the window's icon is drawn from
// (app/images/icon.cpp), so that none of them can drift apart from it:
//   out.svg   the scalable icon installed for Linux desktops, committed in desktop/
//   out.ico   driftwell.exe's icon, at every size Explorer, the taskbar, the Start
//             menu and the title bar ask for; the Windows cross build runs mkicon
//             on the build machine and compiles its output into the exe.
//
// Usage: mkicon out.svg|out.ico
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "images/icon.h"

namespace {

/// The icon's sizes in the .ico: what Windows asks for at 100 to 200 % scaling
/// and in Explorer's views, px.
constexpr int icosizes[] = {16, 20, 24, 32, 40, 48, 64, 256};

void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

/// One picture as an .ico keeps it: a BITMAPINFOHEADER of twice the height (the
/// colour, then the mask), the colour as 32-bit BGRA with straight alpha, and the
/// 1-bit mask that drawing without alpha goes by; rows bottom to top, each mask
/// row padded to 4 bytes.
std::string dib(const image& img) {
    const auto w = static_cast<std::uint32_t>(img.w), h = static_cast<std::uint32_t>(img.h);
    const std::uint32_t maskrow = (w + 31) / 32 * 4;
    std::string out;
    put32(out, 40);  // the header's size
    put32(out, w);
    put32(out, h * 2);
    put16(out, 1);   // planes
    put16(out, 32);  // bits a pixel
    put32(out, 0);   // BI_RGB: not compressed
    put32(out, w * h * 4 + maskrow * h);
    for (int i = 0; i < 4; ++i) put32(out, 0);  // resolution and palette: none
    const auto px = [&](std::uint32_t x, std::uint32_t y) { return &img.rgba[(y * w + x) * 4]; };
    for (std::uint32_t y = h; y-- > 0;) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint8_t* p = px(x, y);
            out += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0]),
                    static_cast<char>(p[3])};
        }
    }
    // A set bit leaves the screen as it was: the pixels less than half opaque,
    // where the program's own alpha-tested drawing cuts too.
    for (std::uint32_t y = h; y-- > 0;) {
        std::string row(maskrow, '\0');
        for (std::uint32_t x = 0; x < w; ++x) {
            if (px(x, y)[3] < 128) row[x / 8] = static_cast<char>(row[x / 8] | 0x80 >> (x % 8));
        }
        out += row;
    }
    return out;
}

/// The .ico file: its header, one directory entry a picture, then the pictures.
std::string ico() {
    constexpr std::uint32_t header = 6, entry = 16;
    const auto n = static_cast<std::uint32_t>(std::size(icosizes));
    std::string head, body;
    put16(head, 0);  // reserved
    put16(head, 1);  // an icon, not a cursor
    put16(head, n);
    for (const int size : icosizes) {
        const std::string data = dib(iconimage(size));
        head += static_cast<char>(size & 0xff);  // 256 is written 0
        head += static_cast<char>(size & 0xff);
        head += '\0';    // no palette
        head += '\0';    // reserved
        put16(head, 1);  // planes
        put16(head, 32);
        put32(head, static_cast<std::uint32_t>(data.size()));
        put32(head, header + entry * n + static_cast<std::uint32_t>(body.size()));
        body += data;
    }
    return head + body;
}

bool endswith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !(endswith(argv[1], ".svg") || endswith(argv[1], ".ico"))) {
        std::fprintf(stderr, "usage: mkicon out.svg|out.ico\n");
        return 2;
    }
    const std::string bytes = endswith(argv[1], ".ico") ? ico() : iconsvg();
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
