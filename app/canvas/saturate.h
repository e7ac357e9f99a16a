// Adding packed bytes with each sum capped at 255, in plain integer arithmetic.
#pragma once

#include <cstdint>

/// a + b byte by byte, each byte's sum capped at 255.
constexpr std::uint64_t addsaturated(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t top = 0x8080808080808080ull;  // bit 7 of every byte
    // Sums of the low seven bits cannot carry into the next byte; bit 7 of each
    // then holds the carry into bit 7.
    const std::uint64_t low = (a & ~top) + (b & ~top);
    const std::uint64_t sum = low ^ ((a ^ b) & top);                // bytes, wrapped
    const std::uint64_t over = ((a & b) | ((a | b) & ~sum)) & top;  // bytes that wrapped
    return sum | ((over >> 7) * 0xff);
}
