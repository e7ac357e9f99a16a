// Feeds arbitrary bytes to the BMP reader, and masks whatever it accepts.
#include <cstddef>
#include <cstdint>
#include <span>

#include "images/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<image> img = readbmp(std::span<const std::uint8_t>(data, size));
    if (img) {
        if (img->rgba.size() != static_cast<std::size_t>(img->w) * img->h * 4) __builtin_trap();
        mask(*img);
    }
    return 0;
}
