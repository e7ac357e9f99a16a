// The pointer's window px back to the world px the frame loop takes: the
// inverse of the view, so that a pour lands in the world pixel drawn under the
// pointer.
#pragma once

#include "view/viewport.h"

/// The world column drawn at window column wx, px: the one under that window
/// pixel's centre, floor((wx + 1/2 - x) * W / w) for the world's width W. At a
/// fractional scale a window pixel may show two world pixels blended; this is
/// the one that covers most of it. The map goes on in a straight line outside
/// the area (over the bars, or with the pointer captured beyond the window):
/// left of the area it gives negative columns, right of it W or more. At scale
/// 1 it is wx - x; at a whole scale k, floor((wx - x) / k).
int worldx(const viewport& v, int wx);
/// The world row drawn at window row wy, px; the same down.
int worldy(const viewport& v, int wy);
