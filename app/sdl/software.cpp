/*
 * Judges whether OpenGL would be drawn by the CPU, from plain strings and flags without calling
 * OpenGL. softwaregl() needs the renderer's name, while softwareonly() works from the X server's
 * signs alone, and steers() finds variables that could make those signs misleading.
 */
#include "sdl/software.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

bool softwaregl(std::string_view glrenderer) {
    // Lowered copy, as the list below is in lower case and matched anywhere in the name: "GDI
    // Generic" is found, an empty name is not.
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

bool softwareonly(const glsigns& s) {
    if (s.steered) return false;
    // libglvnd takes the first vendor the server names.
    const std::string_view names = s.vendors;
    // For " mesa other" start is 1 and the next space is at 5, giving "mesa". With no later space
    // the length is oversized and substr() stops at the end.
    const std::size_t start = names.find_first_not_of(' ');
    const std::string_view first =
        start == std::string_view::npos ? "" : names.substr(start, names.find(' ', start) - start);
    // With no vendor named, the DRI signs below still decide.
    if (!first.empty() && first != "mesa") return false;
    // DRI3 hands over a file descriptor, which only a local socket can carry.
    return !(s.dri3 && s.local) && !s.dri2;
}

bool steers(const std::vector<std::string_view>& set) {
    constexpr std::array<std::string_view, 13> names{
        "__GLX_VENDOR_LIBRARY_NAME",   "LIBGL_ALWAYS_SOFTWARE", "LIBGL_ALWAYS_INDIRECT",
        "LIBGL_DRI3_DISABLE",          "LIBGL_DRI2_DISABLE",    "LIBGL_DRIVERS_PATH",
        "MESA_LOADER_DRIVER_OVERRIDE", "GALLIUM_DRIVER",        "DRI_PRIME",
        "SDL_OPENGL_LIBRARY",          "SDL_VIDEO_GL_DRIVER",   "SDL_VIDEO_EGL_DRIVER",
        "SDL_VIDEO_X11_FORCE_EGL",
    };
    // One variable per screen, or more than one file or folder.
    constexpr std::array<std::string_view, 2> prefixes{"__GLX_FORCE_VENDOR_LIBRARY_",
                                                       "__EGL_VENDOR_LIBRARY_"};
    // Fixed names must match whole, prefixes only at the start; a variable shorter than the prefix
    // simply fails to match.
    return std::any_of(set.begin(), set.end(), [&](std::string_view v) {
        return std::find(names.begin(), names.end(), v) != names.end() ||
               std::any_of(prefixes.begin(), prefixes.end(),
                           [&](std::string_view p) { return v.substr(0, p.size()) == p; });
    });
}
