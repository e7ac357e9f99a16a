#include "canvas/kernels.h"

#if DRIFTWELL_X86
#include <immintrin.h>

#include "canvas/saturate.h"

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

/// The same from packed pixels, widened.
template <bool backwards>
DRIFTWELL_AVX2 __m256i eight(const std::uint16_t* src, int x) {
    __m128i v =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(backwards ? src - x - 7 : src + x));
    if constexpr (backwards) {
        v = _mm_shuffle_epi8(v,
                             _mm_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1));
    }
    const __m256i wide = _mm256_cvtepu16_epi32(v);
    return _mm256_or_si256(wide,
                           _mm256_slli_epi32(_mm256_and_si256(wide, _mm256_set1_epi32(0xff00)), 8));
}

template <bool backwards, class pixel>
DRIFTWELL_AVX2 void add(std::uint32_t* dst, std::ptrdiff_t dpitch, const pixel* src,
                        std::ptrdiff_t spitch, int w, int h) {
    for (int y = 0; y < h; ++y, dst += dpitch, src += spitch) {
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            auto* d = reinterpret_cast<__m256i*>(dst + x);
            _mm256_storeu_si256(d,
                                _mm256_adds_epu8(_mm256_loadu_si256(d), eight<backwards>(src, x)));
        }
        for (; x < w; ++x) {
            dst[x] = static_cast<std::uint32_t>(
                addsaturated(dst[x], widen(backwards ? src[-x] : src[x])));
        }
    }
}

}  // namespace

const kernelset avx2kernels{add<false, std::uint32_t>, add<true, std::uint32_t>,
                            add<false, std::uint16_t>, add<true, std::uint16_t>};
#endif
