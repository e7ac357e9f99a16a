// What the frame loop needs from the machine: a window to draw in, the keyboard
// and mouse, and a clock. SDL provides it in the program; tests script a fake.
#pragma once

#include <cstdint>
#include <string_view>

#include "image.h"

enum class blend {
    mask,  ///< opaque where source alpha >= 0.5, nothing elsewhere (initial)
    add,   ///< target + source * source alpha, capped
};

class platform {
public:
    virtual ~platform() = default;

    /// Makes a drawable image; handle at its centre, sampled linearly. -1 on failure.
    virtual int loadimage(const image& img) = 0;

    virtual void cls() = 0;  ///< whole area to opaque black; drawing state kept
    virtual void setblend(blend b) = 0;
    virtual void setcolor(int r, int g, int b) = 0;  ///< 0..255 each
    virtual void setalpha(float a) = 0;              ///< 0..1
    virtual void setscale(float sx, float sy) = 0;
    virtual void drawimage(int img, float x, float y) = 0;  ///< centred on (x, y)
    virtual void drawline(float x1, float y1, float x2, float y2) = 0;
    virtual void plot(float x, float y) = 0;
    virtual void drawtext(std::string_view text, float x, float y) = 0;  ///< top-left at (x, y)
    virtual void present() = 0;  ///< show the frame, no vertical-blank wait

    virtual bool keydown(int vk) = 0;      ///< Windows virtual-key code
    virtual bool mousedown(int button) = 0;  ///< 1 left, 2 right, 3 middle
    virtual int mousex() = 0;
    virtual int mousey() = 0;

    virtual std::uint32_t millisecs() = 0;
    virtual void delay(int ms) = 0;
};
