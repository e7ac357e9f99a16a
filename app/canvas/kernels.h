// The canvas's inner loops, one set per instruction set. Every set gives the
// same pixels; they differ only in speed.
#pragma once

#include <cstddef>
#include <cstdint>

struct kernelset {
    /// Adds a w x h block of 0x00RRGGBB pixels onto the target, channel by
    /// channel, each sum capped at 255. Pitches in pixels, either sign.
    void (*addblock)(std::uint32_t* dst, std::ptrdiff_t dpitch, const std::uint32_t* src,
                     std::ptrdiff_t spitch, int w, int h);
    /// The same with the source's rows read right to left: dst[x] takes src[-x].
    void (*addbackwards)(std::uint32_t* dst, std::ptrdiff_t dpitch, const std::uint32_t* src,
                         std::ptrdiff_t spitch, int w, int h);
    /// addblock and addbackwards from pixels kept in 16 bits as 0xRRBB, each
    /// standing for 0x00RRRRBB (green equal to red, as the particle's blue
    /// leaves every pixel of its copies).
    void (*addpacked)(std::uint32_t* dst, std::ptrdiff_t dpitch, const std::uint16_t* src,
                      std::ptrdiff_t spitch, int w, int h);
    void (*addpackedbackwards)(std::uint32_t* dst, std::ptrdiff_t dpitch, const std::uint16_t* src,
                               std::ptrdiff_t spitch, int w, int h);
};

/// A packed pixel (see addpacked) widened to 0x00RRGGBB; a 32-bit one as it is.
constexpr std::uint32_t widen(std::uint16_t p) {
    return p | (p & 0xff00u) << 8;
}
constexpr std::uint32_t widen(std::uint32_t p) {
    return p;
}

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
