// Reads the sprite file: uncompressed Windows BMP with a 40-byte info header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "images/image.h"

/// Decodes a BMP held in memory. Accepts only the uncompressed form with the
/// 40-byte information header at 1, 4, 8, 24 or 32 bits per pixel, rows stored
/// bottom-up and padded to 4 bytes. Anything else, or anything truncated or
/// malformed, gives no image, and `why` (when given) a short reason such as
/// "unsupported compression 1". 32-bit images keep their own alpha (unless every
/// alpha byte is 0, the usual unused fourth byte: then they are opaque); every other
/// image comes back opaque and unmasked (see mask()).
std::optional<image> readbmp(std::span<const std::uint8_t> bytes, std::string* why = nullptr);

/// Turns every exactly-black pixel transparent, colouring it with the truncated
/// average of its non-black neighbours (of the eight around it) so that linear
/// filtering does not darken the edges.
void mask(image& img);

/// What the sprite file's bytes give: readbmp(), then mask() unless the image has
/// 32 bits per pixel. Bytes beyond the bound loadbmp() reads are refused unread, as
/// "too large: ...". For a platform that reads the file its own way (a web page
/// fetches it).
std::optional<image> decodebmp(std::span<const std::uint8_t> bytes, std::string* why = nullptr);

/// Reads a file and decodes it with decodebmp(). Only a regular file is read, never more than a
/// bound far above any image the reader accepts, and opening it never waits (a FIFO or a device is
/// refused, not read). No image when the file is missing, not a regular file, too large, unreadable
/// or not accepted; `why` (when given) then says which, in a few words
/// ("missing", "a FIFO, not a regular file", "truncated: ...").
std::optional<image> loadbmp(const std::string& path, std::string* why = nullptr);
