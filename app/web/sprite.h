// The sprite of a web page: "blob.bmp" beside the page, as the page's script
// fetched it.
#pragma once

#include <cstdint>
#include <optional>

#include "images/image.h"

/// The sprite from the n bytes the page fetched with HTTP status `status` (0 when
/// nothing came back; bytes nullptr with n > 0 when they could not be held), read
/// as the desktop reads its file (decodebmp()); or nothing, with one line on the
/// console that says why the built-in disc stands in.
std::optional<image> fetchedsprite(const std::uint8_t* bytes, int n, int status);
