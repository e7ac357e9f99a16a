#include "canvas/kernels.h"

#if DRIFTWELL_X86
#include <immintrin.h>

// Included before the switch to AVX2 below, so that their inline functions
// stay plain x86-64 wherever the compiler keeps a copy of one for the linker
// to share with the other kernel sets.
#include "canvas/saturate.h"

// From here on everything is compiled for AVX2; the canvas calls these kernels
// only after asking the processor.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "canvas/addloop.h"

namespace {

/// AVX2: eight pixels in a 256-bit register.
struct avx2ops {
    using vec = __m256i;
    static constexpr int lanes = 8;
    static vec load(const std::uint32_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static vec load(const std::uint16_t* p) {
        const __m256i v =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        return _mm256_or_si256(
            v, _mm256_slli_epi32(_mm256_and_si256(v, _mm256_set1_epi32(0xff00)), 8));
    }
    static vec reverse(vec v) {
        return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
    }
    static vec addsat(vec a, vec b) { return _mm256_adds_epu8(a, b); }
    static void store(std::uint32_t* p, vec v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
};

}  // namespace

const kernelset avx2kernels = addloop::addset<avx2ops>();

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
