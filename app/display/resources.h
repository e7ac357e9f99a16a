// The X resource database as the X server holds it for the desktop (the root
// window's RESOURCE_MANAGER property, which xrdb and the desktop's settings
// daemon write): lines of `name: value`.
#pragma once

#include <string_view>

/// The scale the user chose for the desktop, from the resource `Xft.dpi`
/// (dots per inch; 96 is scale 1), as GTK and Qt read it: dpi / 96. 0 when
/// the resources hold no Xft.dpi, or one that is not a number above 0. The
/// last line naming it wins, as in xrdb's own merging.
double xftscale(std::string_view resources);
