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
//
// It keeps track of what it drew on and what changed (changes.h), so that a
// window shows only that, and it clears lazily (clearing.h).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "canvas/changes.h"
#include "canvas/filter.h"
#include "canvas/kernels.h"
#include "canvas/sampler.h"
#include "canvas/stamps.h"
#include "images/image.h"
#include "pixels/pixels.h"
#include "platform/screen.h"

/// Which inner loops the canvas runs; every choice gives the same pixels.
/// SIMD128 is WebAssembly's.
enum class kernel { scalar, sse2, avx2, simd128 };
constexpr kernel allkernels[] = {kernel::scalar, kernel::sse2, kernel::avx2, kernel::simd128};
/// "scalar", "sse2", "avx2" or "simd128".
const char* nameof(kernel k);

class canvas : public screen {
public:
    /// Draws into w x h pixels of its own, black to begin with; or, given px,
    /// into the caller's pixels from the start, as drawinto(px, pitch) has it
    /// (sparing pixels of its own that would only be thrown away).
    canvas(int w, int h, std::uint32_t* px = nullptr, int pitch = 0);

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
    /// settle() and takechanged()).
    void present() override {}

    int width() const { return w_; }
    int height() const { return h_; }
    /// Pixel (x, y) as drawn, 0xAARRGGBB (the alpha byte is always 0xFF); black
    /// where a cls() left it to clear, whatever the pixels still hold there.
    std::uint32_t at(int x, int y) const {
        return marks_.pending(x, y) ? 0xff000000u : px_[static_cast<std::size_t>(y) * pitch_ + x];
    }
    /// Makes black all that cls() left to clear (see clearing.h), so that the
    /// pixels hold the frame as drawn. A presenter calls it before showing them.
    void settle();
    /// Row 0 of the pixels drawn into; `pitch()` pixels from one row to the
    /// next. They hold the frame as drawn once settle() has been called since
    /// the last cls(); until then, parts drawn before it may still show.
    const std::uint32_t* pixels() const { return px_; }
    int pitch() const { return pitch_; }

    /// Draws into the caller's pixels from now on (a window's surface): row y
    /// starts at px + y * pitch (pitch in pixels, at least the width). They must
    /// stay valid while the canvas draws into them. Their contents are unknown:
    /// the next cls() clears them all, and every pixel counts as changed.
    void drawinto(std::uint32_t* px, int pitch);
    /// Draws into pixels of its own again, the same way.
    void drawintoown();

    /// What changed since the last call (drawn on, or cleared by a cls()), as
    /// rows and their runs of columns; forgets it. Valid until the next call.
    const changedrows& takechanged() { return marks_.take(); }
    /// Columns are tracked in runs of this many px: at least 16, and so that a
    /// row has at most 64 runs.
    int chunk() const { return marks_.chunk(); }

    /// The kernels in use: unless told otherwise the fastest this processor
    /// has (AVX2 where it has them, else SSE2 on x86-64, SIMD128 in a
    /// WebAssembly module built with it, the scalar ones elsewhere).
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
    /// Bytes the pre-filtered copies take.
    std::size_t stampbytes() const { return stamps_.bytes(); }

private:
    /// Columns [x0, x1) of rows [y0, y1) are about to be drawn on (clipped to
    /// the area beforehand, not empty): what of them a cls() left to clear is
    /// cleared now, while the drawing is about to bring it into the caches.
    void touch(int x0, int x1, int y0, int y1);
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
    changes marks_;  ///< what was drawn on, changed, and is left to clear
    // Scratch, kept to spare allocations.
    std::vector<tap> xs_;
    std::vector<std::uint32_t> row_;
    std::vector<std::uint8_t> bits_;
};
