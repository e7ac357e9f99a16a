/*
 * Supplies the four-pixel SSE2 operations from which addloop builds sse2kernels; the whole body
 * drops out where DRIFTWELL_X86 is not set.
 */
#include "canvas/kernels.h"

#if DRIFTWELL_X86
#include <emmintrin.h>

#include "canvas/addloop.h"

namespace {

/// SSE2: four pixels in a 128-bit register.
struct sse2ops {
    using vec = __m128i;
    static constexpr int lanes = 4;
    static vec load(const std::uint32_t* p) {
        // Loads and stores are the unaligned kind, so a row may start at any pixel.
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    static vec load(const std::uint16_t* p) {
        // 0xRRBB beside 0x00RR makes 0x00RRRRBB.
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        // 0x1234 pairs with 0x0012 to give 0x00121234.
        return _mm_unpacklo_epi16(v, _mm_srli_epi16(v, 8));
    }
    static vec reverse(vec v) { return _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3)); }
    static vec addsat(vec a, vec b) { return _mm_adds_epu8(a, b); }
    static void store(std::uint32_t* p, vec v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }
};

}  // namespace

const kernelset sse2kernels = addloop::addset<sse2ops>();
#endif
