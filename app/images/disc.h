// A small soft disc, drawn in place of the sprite when "blob.bmp" cannot be read.
#pragma once

#include "images/image.h"

/// A round blob fading from white at the centre to transparent at the rim.
image disc();
