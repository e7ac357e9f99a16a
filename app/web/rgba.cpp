/*
 * Reorders canvas pixels into the page's byte order, four at a time where the build has
 * WebAssembly SIMD, then singly.
 */
#include "web/rgba.h"

#include <cstring>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

void torgba(const std::uint32_t* px, std::size_t n, std::uint8_t* out) {
    std::size_t i = 0;
#if defined(__wasm_simd128__)
    // Four pixels at a time: bytes B G R A become R G B A.
    for (; i + 4 <= n; i += 4) {
        const v128_t v = wasm_v128_load(px + i);
        wasm_v128_store(out + 4 * i, wasm_i8x16_shuffle(v, v, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11,
                                                        14, 13, 12, 15));
    }
#endif
    // Finishes what the vector loop left, at most three pixels, or does all n without SIMD: for n
    // = 10 it starts at 8.
    for (; i < n; ++i) {
        const std::uint32_t p = px[i];
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(p >> 16),
                                   static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p),
                                   static_cast<std::uint8_t>(p >> 24)};
        std::memcpy(out + 4 * i, b, 4);
    }
}
