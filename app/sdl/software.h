// Telling a software rasteriser from a GPU by the name OpenGL gives itself.
#pragma once

#include <string_view>

/// True when `glrenderer` (OpenGL's GL_RENDERER string) names a rasteriser that
/// runs on the CPU: Mesa's llvmpipe, softpipe and swrast, Windows' GDI
/// Generic and Microsoft's Basic Render Driver.
bool softwaregl(std::string_view glrenderer);
