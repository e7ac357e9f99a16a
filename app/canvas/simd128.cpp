#include "canvas/kernels.h"

#if DRIFTWELL_WASMSIMD
#include <wasm_simd128.h>

#include <type_traits>

#include "canvas/saturate.h"

namespace {

/// The four source pixels for dst[x..x+3]; `backwards`: src[-x-3..-x] turned.
template <bool backwards>
v128_t four(const std::uint32_t* src, int x) {
    if constexpr (backwards) {
        const v128_t v = wasm_v128_load(src - x - 3);
        return wasm_i32x4_shuffle(v, v, 3, 2, 1, 0);
    } else {
        return wasm_v128_load(src + x);
    }
}

/// The same from packed pixels, for dst[x..x+7]: widened, four and four.
template <bool backwards>
void eight(const std::uint16_t* src, int x, v128_t& low, v128_t& high) {
    v128_t v = wasm_v128_load(backwards ? src - x - 7 : src + x);
    if constexpr (backwards) v = wasm_i16x8_shuffle(v, v, 7, 6, 5, 4, 3, 2, 1, 0);
    const v128_t red = wasm_i32x4_splat(0xff00);
    low = wasm_u32x4_extend_low_u16x8(v);
    high = wasm_u32x4_extend_high_u16x8(v);
    low = wasm_v128_or(low, wasm_i32x4_shl(wasm_v128_and(low, red), 8));
    high = wasm_v128_or(high, wasm_i32x4_shl(wasm_v128_and(high, red), 8));
}

void addfour(std::uint32_t* dst, v128_t v) {
    wasm_v128_store(dst, wasm_u8x16_add_sat(wasm_v128_load(dst), v));
}

template <bool backwards, class pixel>
void add(std::uint32_t* dst, std::ptrdiff_t dpitch, const pixel* src, std::ptrdiff_t spitch, int w,
         int h) {
    for (int y = 0; y < h; ++y, dst += dpitch, src += spitch) {
        int x = 0;
        if constexpr (std::is_same_v<pixel, std::uint16_t>) {
            for (; x + 8 <= w; x += 8) {
                v128_t low, high;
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

const kernelset simd128kernels{add<false, std::uint32_t>, add<true, std::uint32_t>,
                               add<false, std::uint16_t>, add<true, std::uint16_t>};
#endif
