// The canvas's pixels as a web page's <canvas> takes them.
#pragma once

#include <cstddef>
#include <cstdint>

/// Writes n pixels of 0xAARRGGBB (as the CPU canvas holds them) to `out` as bytes
/// R, G, B, A, the order of an ImageData: in memory, red and blue trade places.
void torgba(const std::uint32_t* px, std::size_t n, std::uint8_t* out);
