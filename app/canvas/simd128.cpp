/*
 * Supplies the four-pixel WebAssembly operations from which addloop builds simd128kernels; the
 * whole body drops out where DRIFTWELL_WASMSIMD is not set.
 */
#include "canvas/kernels.h"

#if DRIFTWELL_WASMSIMD
#include <wasm_simd128.h>

#include "canvas/addloop.h"

namespace {

/// WebAssembly's SIMD128: four pixels in a 128-bit value.
struct simd128ops {
    using vec = v128_t;
    static constexpr int lanes = 4;
    static vec load(const std::uint32_t* p) { return wasm_v128_load(p); }
    static vec load(const std::uint16_t* p) {
        // Each pixel is zero-extended to 32 bits, then its high byte is copied up eight: 0x1234
        // becomes 0x00121234.
        const v128_t v = wasm_u32x4_load16x4(p);
        return wasm_v128_or(v, wasm_i32x4_shl(wasm_v128_and(v, wasm_i32x4_splat(0xff00)), 8));
    }
    static vec reverse(vec v) { return wasm_i32x4_shuffle(v, v, 3, 2, 1, 0); }
    static vec addsat(vec a, vec b) { return wasm_u8x16_add_sat(a, b); }
    static void store(std::uint32_t* p, vec v) { wasm_v128_store(p, v); }
};

}  // namespace

const kernelset simd128kernels = addloop::addset<simd128ops>();
#endif
