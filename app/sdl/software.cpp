#include "software.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

bool softwaregl(std::string_view glrenderer) {
    std::string name(glrenderer);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    constexpr std::array<std::string_view, 6> cpu{
        "llvmpipe",    "softpipe",
        "swrast",      "software rasterizer",
        "gdi generic", "microsoft basic render",
    };
    return std::any_of(cpu.begin(), cpu.end(),
                       [&](std::string_view k) { return name.find(k) != std::string::npos; });
}
