#include "kernels.h"

#if DRIFTWELL_X86
#include <immintrin.h>

#include "saturate.h"

namespace {

// Compiled for AVX2 on its own; the canvas calls it only after asking the
// processor.
__attribute__((target("avx2"))) void addblock(std::uint32_t* dst, std::ptrdiff_t dpitch,
                                              const std::uint32_t* src, std::ptrdiff_t spitch,
                                              int w, int h) {
    for (int y = 0; y < h; ++y, dst += dpitch, src += spitch) {
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            auto* d = reinterpret_cast<__m256i*>(dst + x);
            const auto* s = reinterpret_cast<const __m256i*>(src + x);
            _mm256_storeu_si256(d, _mm256_adds_epu8(_mm256_loadu_si256(d), _mm256_loadu_si256(s)));
        }
        if (x + 4 <= w) {
            auto* d = reinterpret_cast<__m128i*>(dst + x);
            const auto* s = reinterpret_cast<const __m128i*>(src + x);
            _mm_storeu_si128(d, _mm_adds_epu8(_mm_loadu_si128(d), _mm_loadu_si128(s)));
            x += 4;
        }
        for (; x < w; ++x) dst[x] = static_cast<std::uint32_t>(addsaturated(dst[x], src[x]));
    }
}

__attribute__((target("avx2"))) void addbackwards(std::uint32_t* dst, std::ptrdiff_t dpitch,
                                                  const std::uint32_t* src, std::ptrdiff_t spitch,
                                                  int w, int h) {
    const __m256i turn = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    for (int y = 0; y < h; ++y, dst += dpitch, src += spitch) {
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            auto* d = reinterpret_cast<__m256i*>(dst + x);
            const auto* s = reinterpret_cast<const __m256i*>(src - x - 7);
            const __m256i turned = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(s), turn);
            _mm256_storeu_si256(d, _mm256_adds_epu8(_mm256_loadu_si256(d), turned));
        }
        for (; x < w; ++x) dst[x] = static_cast<std::uint32_t>(addsaturated(dst[x], src[-x]));
    }
}

}  // namespace

const kernelset avx2kernels{addblock, addbackwards};
#endif
