// BMP reading. The bytes come from outside the program: every size and offset in the
// headers is checked against the bytes actually given before anything is read or
// allocated, and sizes are computed in 64 bits. The file itself is outside input too:
// it may be anything that has a name, so it is looked at before it is read.
#include "images/bmp.h"

#ifdef _WIN32
#include <filesystem>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t filehdr = 14;            ///< BITMAPFILEHEADER, bytes
constexpr std::size_t infohdr = 40;            ///< BITMAPINFOHEADER, bytes
constexpr std::int64_t maxside = 16384;        ///< largest width or height, px
constexpr std::int64_t maxpixels = 1 << 24;    ///< largest w * h, px (64 MiB of RGBA)
constexpr std::int64_t maxfile = 256LL << 20;  ///< largest file loadbmp() reads, bytes

std::uint32_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8;
}

std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    return u16(b, at) | u16(b, at + 2) << 16;
}

std::int32_t i32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int32_t>(u32(b, at));
}

/// Stores a BGR(A) triple from the file as RGBA.
void put(std::uint8_t* out, const std::uint8_t* bgr, std::uint8_t alpha) {
    out[0] = bgr[2];
    out[1] = bgr[1];
    out[2] = bgr[0];
    out[3] = alpha;
}

std::string too(std::int64_t size) {
    return "too large: " + std::to_string(size) + " bytes (at most " + std::to_string(maxfile) +
           ")";
}

#ifdef _WIN32

struct closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

/// Reads the regular file at `path` into `bytes`; empty, or why it was not read.
std::string slurp(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::error_code error;
    const std::filesystem::file_status st = std::filesystem::status(path, error);
    if (!std::filesystem::exists(st)) return "missing";
    if (std::filesystem::is_directory(st)) return "a directory";
    if (!std::filesystem::is_regular_file(st)) return "not a regular file";
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > static_cast<std::uintmax_t>(maxfile)) {
        return too(static_cast<std::int64_t>(size));
    }
    const std::unique_ptr<std::FILE, closer> file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::string("cannot open: ") + std::strerror(errno);
    std::uint8_t chunk[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        if (static_cast<std::int64_t>(bytes.size() + got) > maxfile) {
            return too(static_cast<std::int64_t>(bytes.size() + got));
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    if (std::ferror(file.get())) return "cannot read";
    return {};
}

#else

/// What a file that is not a regular one is, as a refusal.
std::string kindof(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO (named pipe), not a regular file";
    if (S_ISCHR(mode)) return "a character device, not a regular file";
    if (S_ISBLK(mode)) return "a block device, not a regular file";
    if (S_ISSOCK(mode)) return "a socket, not a regular file";
    return "not a regular file";
}

/// Why open() failed on `path` with `error`, in the words a user needs.
std::string openerror(const std::string& path, int error) {
    struct stat st {};
    if (error == ENOENT) {
        if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            return "a dangling link (it points to nothing)";
        }
        return "missing";
    }
    if (error == EACCES) return "permission denied";
    if (error == ELOOP) return "a link that loops";
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return kindof(st.st_mode);
    return std::string("cannot open: ") + std::strerror(error);
}

struct fdcloser {
    int fd;
    ~fdcloser() { close(fd); }
};

/// Reads the regular file at `path` into `bytes`; empty, or why it was not read.
std::string slurp(const std::string& path, std::vector<std::uint8_t>& bytes) {
    // Opening a FIFO would otherwise wait for a writer, and some devices for a
    // carrier; O_NONBLOCK makes open() return at once, and changes nothing for
    // the reads of a regular file. What was opened is judged by the descriptor,
    // so the name cannot be swapped between the check and the read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return openerror(path, errno);
    const fdcloser closing{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0) return std::string("cannot examine: ") + std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return kindof(st.st_mode);
    if (st.st_size > maxfile) return too(st.st_size);

    // The size is a hint only: the file may be growing or shrinking while it is
    // read. The bound holds whatever happens.
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t chunk[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::string("cannot read: ") + std::strerror(errno);
        }
        const auto u = static_cast<std::size_t>(got);
        if (static_cast<std::int64_t>(bytes.size() + u) > maxfile) {
            return too(static_cast<std::int64_t>(bytes.size() + u));
        }
        bytes.insert(bytes.end(), chunk, chunk + u);
    }
    return {};
}

#endif

}  // namespace

std::optional<image> readbmp(std::span<const std::uint8_t> bytes, std::string* why) {
    const auto no = [why](const std::string& reason) -> std::optional<image> {
        if (why) *why = reason;
        return std::nullopt;
    };
    const auto n = [](std::int64_t v) { return std::to_string(v); };
    const std::int64_t size = static_cast<std::int64_t>(bytes.size());

    if (bytes.empty()) return no("empty");
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
        return no("not a BMP file (no \"BM\" at the start)");
    }
    if (bytes.size() < filehdr + infohdr) {
        return no("truncated: " + n(size) + " bytes, the headers alone take " +
                  n(filehdr + infohdr));
    }
    const std::int64_t offbits = u32(bytes, 10);  // where the pixel rows start
    const std::uint32_t hdr = u32(bytes, 14);
    if (hdr != infohdr) {
        return no("unsupported information header of " + n(hdr) + " bytes (only the 40-byte one)");
    }
    const std::int64_t w = i32(bytes, 18);
    const std::int64_t h = i32(bytes, 22);  // negative would mean top-down rows
    const std::uint32_t planes = u16(bytes, 26);
    const int bpp = static_cast<int>(u16(bytes, 28));  // bits per pixel
    const std::uint32_t compression = u32(bytes, 30);
    const std::uint32_t clrused = u32(bytes, 46);
    // bfSize (2), biSizeImage (34), the densities and biClrImportant are not needed.

    if (planes != 1) return no(n(planes) + " colour planes (only 1)");
    if (compression != 0) return no("unsupported compression " + n(compression));
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) {
        return no("unsupported depth of " + n(bpp) + " bits per pixel");
    }
    if (h < 0) return no("rows stored top down (negative height), not supported");
    if (w <= 0 || h <= 0 || w > maxside || h > maxside || w * h > maxpixels) {
        return no("header claims " + n(w) + " x " + n(h) + " pixels");
    }

    // The palette follows the headers, one BGRx entry per colour. n bits a pixel index
    // at most 2^n colours, so a longer table is malformed rather than generous. Any
    // colour table of a 24- or 32-bit file is not used; the offset skips it.
    std::int64_t colours = 0;
    if (bpp <= 8) {
        const std::int64_t full = std::int64_t{1} << bpp;
        colours = clrused == 0 ? full : clrused;
        if (colours > full) {
            return no("palette of " + n(colours) + " colours at " + n(bpp) + " bits per pixel");
        }
    }
    const std::int64_t palette = filehdr + infohdr;
    if (offbits < palette + 4 * colours) {
        return no("pixel data offset " + n(offbits) + " lies inside the headers or the palette");
    }

    // Every row, padding included, must lie inside the bytes.
    const std::int64_t stride = (w * bpp + 31) / 32 * 4;
    if (offbits > size || size - offbits < stride * h) {
        return no("truncated: the pixel rows need " + n(stride * h) + " bytes from offset " +
                  n(offbits) + ", the file has " + n(size));
    }

    image img;
    img.w = static_cast<int>(w);
    img.h = static_cast<int>(h);
    img.rgba.resize(static_cast<std::size_t>(w * h * 4));
    std::uint8_t* out = img.rgba.data();

    for (std::int64_t y = 0; y < h; ++y) {
        // Rows are stored bottom-up: the first row in the file is the bottom one.
        const std::uint8_t* row = bytes.data() + offbits + (h - 1 - y) * stride;
        for (std::int64_t x = 0; x < w; ++x, out += 4) {
            if (bpp == 24) {
                put(out, row + 3 * x, 255);
            } else if (bpp == 32) {
                put(out, row + 4 * x, row[4 * x + 3]);
            } else {
                // Indices are packed from the most significant bit of each byte.
                const std::int64_t bit = x * bpp;
                const int shift = 8 - bpp - static_cast<int>(bit % 8);
                const std::int64_t index = (row[bit / 8] >> shift) & ((1 << bpp) - 1);
                if (index >= colours) {
                    return no("palette index " + n(index) + " past the " + n(colours) + " colours");
                }
                put(out, bytes.data() + palette + 4 * index, 255);
            }
        }
    }

    // Most 32-bit files leave the fourth byte unused, as zero. Read literally, that
    // would be an invisible picture; such an image is taken as opaque instead.
    if (bpp == 32) {
        bool anyalpha = false;
        for (std::size_t i = 3; i < img.rgba.size() && !anyalpha; i += 4) {
            anyalpha = img.rgba[i] != 0;
        }
        if (!anyalpha) {
            for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
        }
    }
    return img;
}

void mask(image& img) {
    if (img.w <= 0 || img.h <= 0) return;
    const std::size_t w = static_cast<std::size_t>(img.w);
    const std::size_t h = static_cast<std::size_t>(img.h);
    if (img.rgba.size() != w * h * 4) return;

    // Which pixels were black before any was recoloured. Only black pixels change
    // colour, so the colours of the others can be read in place.
    std::vector<std::uint8_t> black(w * h);
    for (std::size_t i = 0; i < w * h; ++i) {
        const std::uint8_t* p = &img.rgba[i * 4];
        black[i] = p[0] == 0 && p[1] == 0 && p[2] == 0;
    }

    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            std::uint8_t* p = &img.rgba[(y * w + x) * 4];
            if (!black[y * w + x]) {
                p[3] = 255;
                continue;
            }
            unsigned sum[3] = {0, 0, 0};
            unsigned n = 0;
            for (std::size_t ny = y == 0 ? 0 : y - 1; ny <= y + 1 && ny < h; ++ny) {
                for (std::size_t nx = x == 0 ? 0 : x - 1; nx <= x + 1 && nx < w; ++nx) {
                    if (black[ny * w + nx]) continue;  // also skips the pixel itself
                    const std::uint8_t* q = &img.rgba[(ny * w + nx) * 4];
                    sum[0] += q[0], sum[1] += q[1], sum[2] += q[2];
                    ++n;
                }
            }
            if (n > 0) {
                for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(sum[c] / n);
            }
            p[3] = 0;
        }
    }
}

std::optional<image> loadbmp(const std::string& path, std::string* why) {
    std::vector<std::uint8_t> bytes;
    const std::string refused = slurp(path, bytes);
    if (!refused.empty()) {
        if (why) *why = refused;
        return std::nullopt;
    }
    return decodebmp(bytes, why);
}

std::optional<image> decodebmp(std::span<const std::uint8_t> bytes, std::string* why) {
    if (bytes.size() > static_cast<std::uint64_t>(maxfile)) {
        if (why) *why = too(static_cast<std::int64_t>(bytes.size()));
        return std::nullopt;
    }
    std::optional<image> img = readbmp(bytes, why);
    // An accepted file holds at least both headers, so its depth can be read back.
    if (img && u16(bytes, 28) != 32) mask(*img);
    return img;
}
