// The drawing half of the platform: a fixed drawing area, images, and a drawing
// state (blend mode, colour, alpha, scale) that lasts from one call to the next
// and from one frame to the next.
//
// Contract: coordinates are drawing-area px, (0, 0) the top-left corner;
// anything outside the area is clipped. The state starts as mask mode, opaque
// white, alpha 1, scale 1, and changes only when set. Every back end gives the
// same picture (pixels/ holds the rules). Nothing is seen until present(), which
// shows the whole frame at once and never waits for the display.
#pragma once

#include <string_view>

#include "images/image.h"

enum class blend {
    mask,  ///< opaque where source alpha >= 0.5, nothing elsewhere (initial)
    add,   ///< target + source * source alpha, capped
};

class screen {
public:
    virtual ~screen() = default;

    /// Makes a drawable image; handle at its centre, sampled linearly. -1 on failure.
    virtual int loadimage(const image& img) = 0;

    virtual void cls() = 0;  ///< whole area to opaque black; drawing state kept
    virtual void setblend(blend b) = 0;
    virtual void setcolor(int r, int g, int b) = 0;  ///< 0..255 each
    virtual void setalpha(float a) = 0;              ///< 0..1
    virtual void setscale(float sx, float sy) = 0;
    virtual void drawimage(int img, float x, float y) = 0;               ///< centred on (x, y), px
    virtual void drawline(float x1, float y1, float x2, float y2) = 0;   ///< 1 px wide
    virtual void plot(float x, float y) = 0;                             ///< one pixel
    virtual void drawtext(std::string_view text, float x, float y) = 0;  ///< top-left at (x, y)
    virtual void present() = 0;  ///< show the frame, no vertical-blank wait
};
