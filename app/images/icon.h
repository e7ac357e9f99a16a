// Driftwell's id and its icon: a heap of soft blue drops on a dark tile in the
// look of the particles, drawn from one design as SVG and as pixels.
#pragma once

#include <string>

#include "images/image.h"

/// The id desktops know Driftwell by. Its .desktop entry, icon and AppStream
/// metadata are named after it, and its windows carry it as their class.
inline constexpr const char* appid = "org.driftwell.Driftwell";

/// The icon as an SVG document: the scalable icon installed for desktops.
std::string iconsvg();

/// The same icon drawn at size x size pixels (RGBA, straight alpha), as an
/// SVG renderer draws iconsvg() at that size.
image iconimage(int size);
