#include <cstring>

#include "kernels.h"
#include "saturate.h"

namespace {

/// Adds src onto dst; `backwards`: dst[x] takes src[-x].
template <bool backwards>
void add(std::uint32_t* dst, std::ptrdiff_t dpitch, const std::uint32_t* src, std::ptrdiff_t spitch,
         int w, int h) {
    for (int y = 0; y < h; ++y, dst += dpitch, src += spitch) {
        int x = 0;
        // Two pixels at a time in a 64-bit word.
        for (; x + 2 <= w; x += 2) {
            std::uint64_t a, b;
            std::memcpy(&a, dst + x, 8);
            if constexpr (backwards) {
                std::memcpy(&b, src - x - 1, 8);
                b = b << 32 | b >> 32;  // the two pixels swapped
            } else {
                std::memcpy(&b, src + x, 8);
            }
            a = addsaturated(a, b);
            std::memcpy(dst + x, &a, 8);
        }
        if (x < w) {
            dst[x] = static_cast<std::uint32_t>(addsaturated(dst[x], backwards ? src[-x] : src[x]));
        }
    }
}

}  // namespace

const kernelset scalarkernels{add<false>, add<true>};
