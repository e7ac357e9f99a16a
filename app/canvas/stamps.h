// Pre-filtered copies of an image ("stamps"), each already multiplied by a
// colour and alpha and sampled at one sub-pixel phase, so that drawing the
// same image additively a thousand times a frame is a saturating add of a
// block of pixels. Made when first needed and kept for the few most recently
// used images, scales, colours and alphas.
#pragma once

#include <cstdint>
#include <vector>

class stamps {
public:
    /// Phases per pixel on each axis. A sprite is drawn with the stamp of the
    /// nearest phase, at most 1 / (2 * steps) px from where it was asked for.
    /// Measured on a heap of 1000 sprites against the SDL renderer on llvmpipe:
    /// 16 steps differ by 0.09 levels a channel on average and 4 at most (8
    /// steps: 0.15 and 6; 32: 0.05 and 4), and the sprite's 289 stamps of 9 KB
    /// drew the heap some 7 % slower than 8 steps' 81, which fit the second-
    /// level cache, and 15 % faster than 32 steps' 1089.
    static constexpr int steps = 16;
    /// Most pixels a stamp may have; larger images are filtered as drawn.
    static constexpr int mostpixels = 64 * 64;
    /// Images, scales, colours and alphas kept at once.
    static constexpr int mostkinds = 4;

    /// What a stamp depends on besides its phase.
    struct kind {
        int img = -1;
        float sx = 1, sy = 1;
        std::uint8_t r = 0, g = 0, b = 0, a = 0;
        bool operator==(const kind&) const = default;
    };

    /// The stamp of kind k, w x h px, at phase (fx, fy) in 0..steps each;
    /// `fresh` tells whether it is new and must be filled in by the caller.
    std::uint32_t* find(const kind& k, int w, int h, int fx, int fy, bool& fresh);

private:
    struct entry {
        kind k;
        int w = 0, h = 0;
        std::uint64_t used = 0;                          ///< when last found, in finds
        std::vector<std::vector<std::uint32_t>> phases;  ///< (steps + 1)^2, empty until made
    };
    std::vector<entry> kinds_;
    std::uint64_t finds_ = 0;
};
