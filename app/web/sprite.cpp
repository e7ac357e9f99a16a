/*
 * Turns the outcome of a fetch into a decoded image, or into nothing and one line on stderr with
 * the reason.
 */
#include "web/sprite.h"

#include <cstdio>
#include <span>
#include <string>

#include "images/bmp.h"

namespace {
constexpr const char* spritefile = "blob.bmp";  ///< beside the page
}  // namespace

std::optional<image> fetchedsprite(const std::uint8_t* bytes, int n, int status) {
    std::string why;
    std::optional<image> img;
    // Tested before the plain 200 case: there a null pointer becomes an empty span, so a file that
    // arrived but could not be held would be reported as a decoding failure.
    if (status == 200 && n > 0 && !bytes) {
        why = "too large to hold";
    } else if (status == 200) {
        img = decodebmp(std::span(bytes, bytes ? static_cast<std::size_t>(n) : 0), &why);
    } else if (status == 404 || status == 410) {
        why = "missing (HTTP " + std::to_string(status) + ")";
    } else if (status == 0) {
        why = "cannot be fetched";
    } else {
        why = "cannot be fetched (HTTP " + std::to_string(status) + ")";
    }
    if (!img) {
        std::fprintf(stderr, "driftwell: %s: %s; drawing a plain disc instead\n", spritefile,
                     why.c_str());
    }
    return img;
}
