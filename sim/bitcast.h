// std::bit_cast where the standard library has it, and the compiler's own
// where it does not (libc++ 13, which emscripten 3.1 brings, lacks it). Both
// give the same bits.
#pragma once

#include <bit>  // defines __cpp_lib_bit_cast where std::bit_cast exists

template <class to, class from>
constexpr to bitcast(const from& v) noexcept {
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<to>(v);
#else
    static_assert(sizeof(to) == sizeof(from));
    return __builtin_bit_cast(to, v);
#endif
}
