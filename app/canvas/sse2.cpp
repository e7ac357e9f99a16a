#include "kernels.h"

#if DRIFTWELL_X86
#include <emmintrin.h>

#include "saturate.h"

namespace {

void addblock(std::uint32_t* dst, std::ptrdiff_t dpitch, const std::uint32_t* src,
              std::ptrdiff_t spitch, int w, int h) {
    for (int y = 0; y < h; ++y, dst += dpitch, src += spitch) {
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            auto* d = reinterpret_cast<__m128i*>(dst + x);
            const auto* s = reinterpret_cast<const __m128i*>(src + x);
            _mm_storeu_si128(d, _mm_adds_epu8(_mm_loadu_si128(d), _mm_loadu_si128(s)));
        }
        for (; x < w; ++x) dst[x] = static_cast<std::uint32_t>(addsaturated(dst[x], src[x]));
    }
}

void addbackwards(std::uint32_t* dst, std::ptrdiff_t dpitch, const std::uint32_t* src,
                  std::ptrdiff_t spitch, int w, int h) {
    for (int y = 0; y < h; ++y, dst += dpitch, src += spitch) {
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            auto* d = reinterpret_cast<__m128i*>(dst + x);
            const auto* s = reinterpret_cast<const __m128i*>(src - x - 3);
            const __m128i turned = _mm_shuffle_epi32(_mm_loadu_si128(s), _MM_SHUFFLE(0, 1, 2, 3));
            _mm_storeu_si128(d, _mm_adds_epu8(_mm_loadu_si128(d), turned));
        }
        for (; x < w; ++x) dst[x] = static_cast<std::uint32_t>(addsaturated(dst[x], src[-x]));
    }
}

}  // namespace

const kernelset sse2kernels{addblock, addbackwards};
#endif
