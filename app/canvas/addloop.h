// The canvas's add loop, written once over a few operations that each
// instruction set supplies (see scalar.cpp, sse2.cpp, avx2.cpp, simd128.cpp):
//
//   struct ops {
//       using vec = ...;                         // `lanes` 0x00RRGGBB pixels
//       static constexpr int lanes = ...;
//       static vec load(const std::uint32_t*);   // `lanes` pixels
//       static vec load(const std::uint16_t*);   // `lanes` packed pixels, widened
//       static vec reverse(vec);                 // the lanes end for end
//       static vec addsat(vec, vec);             // byte by byte, capped at 255
//       static void store(std::uint32_t*, vec);
//   };
//
// An instruction set's file defines its ops in an anonymous namespace, so that
// the loop made from them is that file's own, compiled with that file's target
// options, and makes its kernelset with addset<ops>().
#pragma once

#include <cstddef>
#include <cstdint>

#include "canvas/kernels.h"
#include "canvas/saturate.h"

namespace addloop {

/// Adds src onto dst, `ops::lanes` pixels at a time; `backwards`: dst[x]
/// takes src[-x]. The kernelset's contract.
template <class ops, bool backwards, class pixel>
void add(std::uint32_t* dst, std::ptrdiff_t dpitch, const pixel* src, std::ptrdiff_t spitch, int w,
         int h) {
    constexpr int n = ops::lanes;
    for (int y = 0; y < h; ++y, dst += dpitch, src += spitch) {
        int x = 0;
        for (; x + n <= w; x += n) {
            // Backwards, dst[x..x+n-1] takes src[-x-n+1..-x] turned round.
            auto v = ops::load(backwards ? src - x - (n - 1) : src + x);
            if constexpr (backwards) v = ops::reverse(v);
            ops::store(dst + x, ops::addsat(ops::load(dst + x), v));
        }
        for (; x < w; ++x) {
            dst[x] = static_cast<std::uint32_t>(
                addsaturated(dst[x], widen(backwards ? src[-x] : src[x])));
        }
    }
}

/// The four adds made from `ops`.
template <class ops>
constexpr kernelset addset() {
    return {add<ops, false, std::uint32_t>, add<ops, true, std::uint32_t>,
            add<ops, false, std::uint16_t>, add<ops, true, std::uint16_t>};
}

}  // namespace addloop
