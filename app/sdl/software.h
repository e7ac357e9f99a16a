// Telling a software rasteriser from a GPU: by the name OpenGL gives itself,
// or beforehand, without loading any OpenGL, by what the X server offers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

/// True when `glrenderer` (OpenGL's GL_RENDERER string) names a rasteriser that
/// runs on the CPU: Mesa's llvmpipe, softpipe and swrast, Windows' GDI
/// Generic and Microsoft's Basic Render Driver.
bool softwaregl(std::string_view glrenderer);

/// What an X server tells of the OpenGL a program would get on it.
struct glsigns {
    /// Connected through a local socket, over which alone the server can hand
    /// a program a device to draw with (DRI3).
    bool local = true;
    bool dri3 = false;  ///< the server offers direct rendering through DRI3
    bool dri2 = false;  ///< the server offers direct rendering through DRI2
    /// The GLX vendors the server names for the screen (GLX_EXT_libglvnd),
    /// space-separated, Mesa's being "mesa"; empty when it names none, which
    /// leaves libglvnd to Mesa too.
    std::string vendors;
    /// The environment chooses the OpenGL library, vendor or driver itself
    /// (see steers()): not the server's to tell, so set from the environment.
    bool steered = false;
};

/// True when the signs leave no doubt that the only OpenGL on that server is
/// Mesa's software rasteriser: Mesa draws with a GPU only on a device the
/// server hands over (DRI3 or DRI2), and servers offer those only where a GPU
/// draws their own pictures (Xorg's and Xwayland's glamor refuse llvmpipe).
/// False, leaving OpenGL itself to answer, for another vendor (NVIDIA's
/// driver), a steering environment or any offer of direct rendering.
bool softwareonly(const glsigns& s);

/// Whether any of the environment variables `set` (their names) steers which
/// OpenGL a program gets: libglvnd's choice of vendor, Mesa's of driver, SDL's
/// of library.
bool steers(const std::vector<std::string_view>& set);
