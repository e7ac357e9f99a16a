#include "kernels.h"

#if DRIFTWELL_X86
#include <immintrin.h>

#include "saturate.h"

// Compiled for AVX2 function by function; the canvas calls them only after
// asking the processor.
#define DRIFTWELL_AVX2 __attribute__((target("avx2")))

namespace {

/// The eight source pixels for dst[x..x+7]; `backwards`: src[-x-7..-x] turned.
template <bool backwards>
DRIFTWELL_AVX2 __m256i eight(const std::uint32_t* src, int x) {
    if constexpr (backwards) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src - x - 7));
        return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
    } else {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
    }
}

template <bool backwards>
DRIFTWELL_AVX2 void add(std::uint32_t* dst, std::ptrdiff_t dpitch, const std::uint32_t* src,
                        std::ptrdiff_t spitch, int w, int h) {
    for (int y = 0; y < h; ++y, dst += dpitch, src += spitch) {
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            auto* d = reinterpret_cast<__m256i*>(dst + x);
            _mm256_storeu_si256(d,
                                _mm256_adds_epu8(_mm256_loadu_si256(d), eight<backwards>(src, x)));
        }
        for (; x < w; ++x) {
            dst[x] = static_cast<std::uint32_t>(addsaturated(dst[x], backwards ? src[-x] : src[x]));
        }
    }
}

}  // namespace

const kernelset avx2kernels{add<false>, add<true>};
#endif
