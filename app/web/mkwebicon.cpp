// Writes the page's icons as PNG files from the design the desktop's icon is
// drawn from (app/images/icon.cpp), at build time, under node:
//   mkwebicon SIZE out.png             the icon at SIZE x SIZE px, transparent
//                                      around its tile
//   mkwebicon SIZE out.png maskable    the icon on opaque black, inside the
//                                      middle 80 % circle that every mask a
//                                      launcher cuts keeps
#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "images/icon.h"

namespace {

/// Writes `w` x `h` pixels of `channels` bytes each (3: R G B, 4: R G B A), rows
/// top to bottom, as a PNG file; node's zlib compresses them. Returns 0, or -1
/// when the file cannot be written.
// clang-format off
EM_JS(int, writepng, (const char* path, const std::uint8_t* px, int w, int h, int channels), {
    const fs = require("fs");
    const zlib = require("zlib");
    const crctable = new Int32Array(256);
    for (let n = 0; n < 256; ++n) {
        let c = n;
        for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        crctable[n] = c;
    }
    const crc = (bytes) => {
        let c = -1;
        for (const b of bytes) c = crctable[(c ^ b) & 255] ^ (c >>> 8);
        return (c ^ -1) >>> 0;
    };
    const chunk = (kind, body) => {
        const out = Buffer.alloc(12 + body.length);
        out.writeUInt32BE(body.length, 0);
        out.write(kind, 4, "latin1");
        body.copy(out, 8);
        out.writeUInt32BE(crc(out.subarray(4, 8 + body.length)), 8 + body.length);
        return out;
    };
    const head = Buffer.alloc(13);
    head.writeUInt32BE(w, 0);
    head.writeUInt32BE(h, 4);
    head[8] = 8;                      // bits a channel
    head[9] = channels == 4 ? 6 : 2;  // RGBA or RGB
    const stride = w * channels;
    const raw = Buffer.alloc((stride + 1) * h);  // each row: filter 0 (none), then its bytes
    for (let y = 0; y < h; ++y) {
        raw.set(HEAPU8.subarray(px + y * stride, px + (y + 1) * stride), y * (stride + 1) + 1);
    }
    try {
        fs.writeFileSync(UTF8ToString(path), Buffer.concat([
            Buffer.from([ 137, 80, 78, 71, 13, 10, 26, 10 ]), chunk("IHDR", head),
            chunk("IDAT", zlib.deflateSync(raw, {level : 9})), chunk("IEND", Buffer.alloc(0))
        ]));
        return 0;
    } catch (e) {
        console.error(e.message);
        return -1;
    }
});
// clang-format on

/// The icon drawn into the middle of a black square of `size` px, small enough
/// that its tile's rounded corners stay within the circle of 40 % of `size`
/// about the middle: R G B.
std::vector<std::uint8_t> maskable(int size) {
    // The tile's farthest point from the middle: a corner's arc, 70.1 units of
    // the icon's 128 out (icon.cpp: a 112-unit tile with 22-unit corners).
    const double reach = std::sqrt(2.0) * (56 - 22) + 22;
    // The rim's softened pixels reach a pixel past the curve: two px to spare.
    const int inner = static_cast<int>(std::floor((0.4 * size - 2) * 128 / reach));
    const image icon = iconimage(inner);
    const int at = (size - inner) / 2;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size * 3, 0);
    for (int y = 0; y < inner; ++y) {
        for (int x = 0; x < inner; ++x) {
            const std::uint8_t* p = &icon.rgba[(static_cast<std::size_t>(y) * inner + x) * 4];
            std::uint8_t* q = &out[(static_cast<std::size_t>(y + at) * size + x + at) * 3];
            for (int c = 0; c < 3; ++c) q[c] = static_cast<std::uint8_t>((p[c] * p[3] + 127) / 255);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int size = argc >= 3 ? std::atoi(argv[1]) : 0;
    const bool mask = argc == 4 && std::string(argv[3]) == "maskable";
    if (size < 16 || size > 4096 || (argc == 4 && !mask) || argc > 4) {
        std::fprintf(stderr, "usage: mkwebicon SIZE out.png [maskable]\n");
        return 2;
    }
    if (mask) {
        const std::vector<std::uint8_t> px = maskable(size);
        return writepng(argv[2], px.data(), size, size, 3) == 0 ? 0 : 1;
    }
    const image icon = iconimage(size);
    return writepng(argv[2], icon.rgba.data(), size, size, 4) == 0 ? 0 : 1;
}
