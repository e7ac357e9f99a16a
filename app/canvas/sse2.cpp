#include "kernels.h"

#if DRIFTWELL_X86
#include <emmintrin.h>

#include "saturate.h"

namespace {

/// The four source pixels for dst[x..x+3]; `backwards`: src[-x-3..-x] turned.
template <bool backwards>
__m128i four(const std::uint32_t* src, int x) {
    if constexpr (backwards) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src - x - 3));
        return _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
    } else {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    }
}

template <bool backwards>
void add(std::uint32_t* dst, std::ptrdiff_t dpitch, const std::uint32_t* src, std::ptrdiff_t spitch,
         int w, int h) {
    for (int y = 0; y < h; ++y, dst += dpitch, src += spitch) {
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            auto* d = reinterpret_cast<__m128i*>(dst + x);
            _mm_storeu_si128(d, _mm_adds_epu8(_mm_loadu_si128(d), four<backwards>(src, x)));
        }
        for (; x < w; ++x) {
            dst[x] = static_cast<std::uint32_t>(addsaturated(dst[x], backwards ? src[-x] : src[x]));
        }
    }
}

}  // namespace

const kernelset sse2kernels{add<false>, add<true>};
#endif
