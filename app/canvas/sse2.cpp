#include "canvas/kernels.h"

#if DRIFTWELL_X86
#include <emmintrin.h>

#include <type_traits>

#include "canvas/saturate.h"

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

/// The same from packed pixels, for dst[x..x+7]: widened, four and four.
template <bool backwards>
void eight(const std::uint16_t* src, int x, __m128i& low, __m128i& high) {
    __m128i v =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(backwards ? src - x - 7 : src + x));
    if constexpr (backwards) {
        v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
        v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
        v = _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
    }
    const __m128i zero = _mm_setzero_si128(), red = _mm_set1_epi32(0xff00);
    low = _mm_unpacklo_epi16(v, zero);
    high = _mm_unpackhi_epi16(v, zero);
    low = _mm_or_si128(low, _mm_slli_epi32(_mm_and_si128(low, red), 8));
    high = _mm_or_si128(high, _mm_slli_epi32(_mm_and_si128(high, red), 8));
}

void addfour(std::uint32_t* dst, __m128i v) {
    auto* d = reinterpret_cast<__m128i*>(dst);
    _mm_storeu_si128(d, _mm_adds_epu8(_mm_loadu_si128(d), v));
}

template <bool backwards, class pixel>
void add(std::uint32_t* dst, std::ptrdiff_t dpitch, const pixel* src, std::ptrdiff_t spitch, int w,
         int h) {
    for (int y = 0; y < h; ++y, dst += dpitch, src += spitch) {
        int x = 0;
        if constexpr (std::is_same_v<pixel, std::uint16_t>) {
            for (; x + 8 <= w; x += 8) {
                __m128i low, high;
                eight<backwards>(src, x, low, high);
                addfour(dst + x, low);
                addfour(dst + x + 4, high);
            }
        } else {
            for (; x + 4 <= w; x += 4) addfour(dst + x, four<backwards>(src, x));
        }
        for (; x < w; ++x) {
            dst[x] = static_cast<std::uint32_t>(
                addsaturated(dst[x], widen(backwards ? src[-x] : src[x])));
        }
    }
}

}  // namespace

const kernelset sse2kernels{add<false, std::uint32_t>, add<true, std::uint32_t>,
                            add<false, std::uint16_t>, add<true, std::uint16_t>};
#endif
