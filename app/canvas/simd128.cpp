#include "kernels.h"

#if DRIFTWELL_WASMSIMD
#include <wasm_simd128.h>

#include "saturate.h"

namespace {

void addblock(std::uint32_t* dst, std::ptrdiff_t dpitch, const std::uint32_t* src,
              std::ptrdiff_t spitch, int w, int h) {
    for (int y = 0; y < h; ++y, dst += dpitch, src += spitch) {
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            const v128_t d = wasm_v128_load(dst + x);
            const v128_t s = wasm_v128_load(src + x);
            wasm_v128_store(dst + x, wasm_u8x16_add_sat(d, s));
        }
        for (; x < w; ++x) dst[x] = static_cast<std::uint32_t>(addsaturated(dst[x], src[x]));
    }
}

}  // namespace

const kernelset simd128kernels{addblock};
#endif
