// The canvas's inner loops, one set per instruction set. Every set gives the
// same pixels; they differ only in speed.
#pragma once

#include <cstddef>
#include <cstdint>

struct kernelset {
    /// Adds a w x h block of 0x00RRGGBB pixels onto the target, channel by
    /// channel, each sum capped at 255. Pitches in pixels.
    void (*addblock)(std::uint32_t* dst, std::ptrdiff_t dpitch, const std::uint32_t* src,
                     std::ptrdiff_t spitch, int w, int h);
};

/// Plain C++, for any processor.
extern const kernelset scalarkernels;
#if defined(__x86_64__) || defined(_M_X64)
#define DRIFTWELL_X86 1
/// SSE2, which every x86-64 processor has.
extern const kernelset sse2kernels;
/// AVX2; only for processors that report it.
extern const kernelset avx2kernels;
#endif
#if defined(__wasm_simd128__)
#define DRIFTWELL_WASMSIMD 1
/// WebAssembly's 128-bit SIMD. A module is built with it or without it (a
/// browser refuses the whole module if it lacks it), so where it is built in
/// it can always run.
extern const kernelset simd128kernels;
#endif
