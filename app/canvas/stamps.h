// Pre-filtered copies of an image ("stamps"), each already multiplied by a
// colour and alpha and sampled at one sub-pixel phase, so that drawing the
// same image additively a thousand times a frame is a saturating add of a
// block of pixels. Made when first needed and kept for the few most recently
// used images, scales, colours and alphas. A copy that is exactly the mirror
// image of another phase's (as a symmetric sprite's are) is not kept twice but
// read mirrored, and one whose every pixel has as much green as red (as the
// particle's blue leaves them) is kept in 16 bits a pixel: the particle's 289
// copies of 9 KB take the room of 81 of 4.5 KB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class stamps {
public:
    /// Phases per pixel on each axis. A sprite is drawn with the stamp of the
    /// nearest phase, at most 1 / (2 * steps) px from where it was asked for.
    /// 16 keep the heap's picture within a few levels of the SDL renderer's on
    /// llvmpipe: closer than 8 (whose fewer copies draw it a little faster),
    /// nearly as close as 32 (whose many more draw it slower, missing the
    /// caches). Shared, the sprite's 16 steps keep 81 copies. bench/README.md
    /// has the figures.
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

    /// Where a stamp's pixels lie: `px`, or `packed` where they are kept in
    /// 16 bits (0xRRBB for 0x00RRRRBB), is the one its top-left pixel shows;
    /// a row runs right from there, or left when `backwards`, and the next row
    /// lies `pitch` pixels on (negative when the stamp is read upside down).
    struct view {
        const std::uint32_t* px = nullptr;
        const std::uint16_t* packed = nullptr;
        std::ptrdiff_t pitch = 0;
        bool backwards = false;
        /// Pixel (x, y) of the stamp as drawn.
        std::uint32_t at(int x, int y) const;
    };

    /// Fills out[] (w x h pixels, rows top to bottom) with the stamp at phase
    /// (fx, fy).
    using maker = std::function<void(int fx, int fy, std::uint32_t* out)>;

    /// The stamp of kind k, w x h px, at phase (fx, fy) in 0..steps each;
    /// `make` fills in those not made yet.
    view find(const kind& k, int w, int h, int fx, int fy, const maker& make);

    /// Bytes of pixels held, over all kinds.
    std::size_t bytes() const;

private:
    /// A phase: its own pixels, or those of phase `from` read mirrored.
    struct phase {
        bool made = false;
        int from = -1;                      ///< the phase whose pixels these are; -1: its own
        bool mx = false;                    ///< read from `from` mirrored left to right
        bool my = false;                    ///< ... and top to bottom
        std::vector<std::uint32_t> px;      ///< its own, w * h; or
        std::vector<std::uint16_t> packed;  ///< its own in 16 bits
    };
    struct entry {
        kind k;
        int w = 0, h = 0;
        std::uint64_t used = 0;     ///< when last found, in finds
        std::vector<phase> phases;  ///< (steps + 1)^2
    };

    /// Makes phase (fx, fy) of e, and first the phases it may mirror.
    void settle(entry& e, int fx, int fy, const maker& make);
    /// Whether pixels p (w x h) are those of phase `other` mirrored.
    bool mirrors(const entry& e, const std::vector<std::uint32_t>& p, int other, bool mx,
                 bool my) const;
    view viewof(const entry& e, int index) const;

    std::vector<entry> kinds_;
    std::uint64_t finds_ = 0;
};
