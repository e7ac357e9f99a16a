// The CPU canvas: Driftwell's drawing done in memory, into 32-bit pixels, for
// machines where the only OpenGL is a software rasteriser. Plain C++: a
// window layer only hands it the pixels and shows them.
//
// It draws the picture the SDL renderer back end draws on Mesa's llvmpipe:
// the same pixel rules for lines, points and text, and for filtered images the
// same fixed-point filtering and blending (see filter.h). An image drawn
// additively again and again with one scale, colour and alpha (the particle
// sprite) is drawn from pre-filtered copies at sub-pixel phases (stamps.h),
// within 1/32 px of where it was asked for.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "filter.h"
#include "image.h"
#include "kernels.h"
#include "pixels.h"
#include "sampler.h"
#include "screen.h"
#include "stamps.h"

/// Which inner loops the canvas runs; every choice gives the same pixels. AVX2
/// is there to be measured (canvas_bench) but is not chosen by itself; SIMD128
/// is WebAssembly's.
enum class kernel { scalar, sse2, avx2, simd128 };
constexpr kernel allkernels[] = {kernel::scalar, kernel::sse2, kernel::avx2, kernel::simd128};
/// "scalar", "sse2", "avx2" or "simd128".
const char* nameof(kernel k);

class canvas : public screen {
public:
    /// Rows [first, last) of the drawing area, px.
    struct band {
        int first = 0, last = 0;
        bool operator==(const band&) const = default;
    };

    /// Draws into w x h pixels of its own, black to begin with.
    canvas(int w, int h);

    canvas(const canvas&) = delete;
    canvas& operator=(const canvas&) = delete;

    int loadimage(const image& img) override;
    void cls() override;
    void setblend(blend b) override;
    void setcolor(int r, int g, int b) override;
    void setalpha(float a) override;
    void setscale(float sx, float sy) override;
    void drawimage(int img, float x, float y) override;
    void drawline(float x1, float y1, float x2, float y2) override;
    void plot(float x, float y) override;
    void drawtext(std::string_view text, float x, float y) override;
    /// The frame is in the pixels already; a window's canvas shows them (see
    /// takechanged()).
    void present() override {}

    int width() const { return w_; }
    int height() const { return h_; }
    /// Pixel (x, y) as 0xAARRGGBB; the alpha byte is always 0xFF.
    std::uint32_t at(int x, int y) const { return px_[static_cast<std::size_t>(y) * pitch_ + x]; }
    /// Row 0 of the pixels drawn into; `pitch()` pixels from one row to the next.
    const std::uint32_t* pixels() const { return px_; }
    int pitch() const { return pitch_; }

    /// Draws into the caller's pixels from now on (a window's surface): row y
    /// starts at px + y * pitch (pitch in pixels, at least the width). They must
    /// stay valid while the canvas draws into them. Their contents are unknown:
    /// the next cls() clears them all, and every row counts as changed.
    void drawinto(std::uint32_t* px, int pitch);
    /// Draws into pixels of its own again, the same way.
    void drawintoown();

    /// The rows whose pixels may have changed since the last call, as bands in
    /// ascending order; forgets them. What a window needs to show again.
    std::vector<band> takechanged();

    /// The kernels in use: unless told otherwise the fastest this processor
    /// has (SSE2 on x86-64, SIMD128 in a WebAssembly module built with it, the
    /// scalar ones elsewhere).
    kernel kernels() const { return kernel_; }
    /// Uses kernels k from now on; false, changing nothing, when the processor
    /// cannot run them.
    bool usekernels(kernel k);
    static bool supports(kernel k);
    /// The kernels a canvas starts with: the fastest this processor has.
    static kernel best();

    /// Whether an image drawn additively at a whole-pixel size comes from the
    /// pre-filtered copies (the default) or is filtered exactly at its position
    /// like any other; for tests and benchmarks.
    void usestamps(bool on) { stamping_ = on; }

private:
    /// Rows [first, last) have been drawn on (clipped to the area beforehand).
    void touch(int first, int last);
    /// A quad placed on the area: where it starts and its size (px), whether
    /// it mirrors the image, the pixels it covers, and those inside the area:
    /// columns [cx0, cx1), rows [cy0, cy1).
    struct placed {
        float x0 = 0, y0 = 0, w = 0, h = 0;
        bool mx = false, my = false;
        filter::run cols, rows;
        int cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    };
    /// The quad starting at (x0, y0), w x h px; a negative size mirrors the
    /// image and starts the quad that much further back.
    placed place(float x0, float y0, float w, float h) const;
    /// Filters picture p into the quad's pixels inside the area, in the current state.
    void filtered(const picture& p, const placed& q);
    /// Adds the pre-filtered copy of image img nearest the quad's phase; false
    /// when the quad cannot take one (the caller filters it instead).
    bool stamped(int img, const picture& p, const placed& q);
    /// The pen's colour as lines, points and glyphs add or paint it.
    std::uint32_t pen() const;
    /// Adds ink to pixel (x, y), or paints it, by the blend mode; already clipped.
    void dab(int x, int y, std::uint32_t ink);
    void drawglyph(const std::uint8_t* rows, const placed& q, std::uint32_t ink);

    int w_, h_;
    int pitch_;  ///< pixels from one row to the next
    std::vector<std::uint32_t> own_;
    std::uint32_t* px_;
    kernel kernel_ = kernel::scalar;
    const kernelset* k_ = &scalarkernels;
    pixels::state state_;

    std::vector<picture> pictures_;
    stamps stamps_;
    bool stamping_ = true;
    std::vector<std::uint8_t> drawn_;    ///< per row: drawn on since the last cls()
    std::vector<std::uint8_t> changed_;  ///< per row: changed since the last takechanged()
    // Scratch, kept to spare allocations.
    std::vector<tap> xs_;
    std::vector<std::uint32_t> row_;
    std::vector<std::uint8_t> bits_;
};
