// The CPU canvas: Driftwell's drawing done in memory, into 32-bit pixels, for
// machines where the only OpenGL is a software rasteriser. Plain C++: a
// window layer only hands it the pixels and shows them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "image.h"
#include "pixels.h"

/// Which inner loops the canvas runs; every choice gives the same pixels.
enum class kernel { scalar, sse2, avx2 };

class canvas {
public:
    /// Rows [first, last) of the drawing area, px.
    struct band {
        int first = 0, last = 0;
        bool operator==(const band&) const = default;
    };

    /// Draws into w x h pixels of its own.
    canvas(int w, int h);
    /// Draws into the caller's pixels: row y starts at px + y * pitch (pitch in
    /// pixels, at least w). They must stay valid while the canvas draws.
    canvas(std::uint32_t* px, int w, int h, int pitch);

    canvas(const canvas&) = delete;
    canvas& operator=(const canvas&) = delete;

    // The drawing half of a screen, with the same meanings (see screen.h).
    int loadimage(const image& img);
    void cls();
    void setblend(blend b);
    void setcolor(int r, int g, int b);
    void setalpha(float a);
    void setscale(float sx, float sy);
    void drawimage(int img, float x, float y);
    void drawline(float x1, float y1, float x2, float y2);
    void plot(float x, float y);
    void drawtext(std::string_view text, float x, float y);

    int width() const { return w_; }
    int height() const { return h_; }
    /// Pixel (x, y) as 0xAARRGGBB; the alpha byte is always 0xFF.
    std::uint32_t at(int x, int y) const { return px_[static_cast<std::size_t>(y) * pitch_ + x]; }

    /// The rows whose pixels may have changed since the last call, as bands in
    /// ascending order; forgets them. What a window needs to show again.
    std::vector<band> takechanged();

    /// The kernels in use: the best this processor has, unless told otherwise.
    kernel kernels() const { return kernel_; }
    /// Uses kernels k from now on; false, changing nothing, when the processor
    /// cannot run them.
    bool usekernels(kernel k);
    static bool supports(kernel k);

private:
    int w_, h_;
    int pitch_;  ///< pixels from one row to the next
    std::vector<std::uint32_t> own_;
    std::uint32_t* px_;
    kernel kernel_ = kernel::scalar;
    pixels::state state_;
};
