#include "canvas/kernels.h"
#include "canvas/saturate.h"

namespace {

/// Adds src onto dst; `backwards`: dst[x] takes src[-x].
template <bool backwards, class pixel>
void add(std::uint32_t* dst, std::ptrdiff_t dpitch, const pixel* src, std::ptrdiff_t spitch, int w,
         int h) {
    auto at = [&](int x) { return widen(backwards ? src[-x] : src[x]); };
    for (int y = 0; y < h; ++y, dst += dpitch, src += spitch) {
        int x = 0;
        // Two pixels at a time in a 64-bit word.
        for (; x + 2 <= w; x += 2) {
            const std::uint64_t a = dst[x] | std::uint64_t{dst[x + 1]} << 32;
            const std::uint64_t sum = addsaturated(a, at(x) | std::uint64_t{at(x + 1)} << 32);
            dst[x] = static_cast<std::uint32_t>(sum);
            dst[x + 1] = static_cast<std::uint32_t>(sum >> 32);
        }
        if (x < w) dst[x] = static_cast<std::uint32_t>(addsaturated(dst[x], at(x)));
    }
}

}  // namespace

const kernelset scalarkernels{add<false, std::uint32_t>, add<true, std::uint32_t>,
                              add<false, std::uint16_t>, add<true, std::uint16_t>};
