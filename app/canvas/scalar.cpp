#include <bit>

#include "canvas/addloop.h"

namespace {

/// Plain C++: two pixels in a 64-bit word, the first in the low half.
struct scalarops {
    using vec = std::uint64_t;
    static constexpr int lanes = 2;
    template <class pixel>
    static vec load(const pixel* p) {
        return widen(p[0]) | vec{widen(p[1])} << 32;
    }
    static vec reverse(vec v) { return std::rotl(v, 32); }
    static vec addsat(vec a, vec b) { return addsaturated(a, b); }
    static void store(std::uint32_t* p, vec v) {
        p[0] = static_cast<std::uint32_t>(v);
        p[1] = static_cast<std::uint32_t>(v >> 32);
    }
};

}  // namespace

const kernelset scalarkernels = addloop::addset<scalarops>();
