// The canvas's pixels shown in a window of any size: the world's area scaled as
// the view places it (view/viewport.h), by the filter stretch.h describes, one
// changed box at a time, so that a window shows only what changed, scaled.
//
// Pixels are 32 bits, 0xAARRGGBB or 0xXXRRGGBB: all four bytes are mixed alike,
// so an alpha byte of 0xFF stays 0xFF. A window px reads only the world px it
// shows, and always the same way, so drawing box by box gives exactly the
// pixels drawing the whole area does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scaler/stretch.h"
#include "view/region.h"
#include "view/viewport.h"

class scaler {
public:
    /// Scales to view v; the tables are worked out here, once.
    explicit scaler(const viewport& v);

    const viewport& view() const { return v_; }

    /// Draws into the window's pixels every window px that shows any of the
    /// world px in `world` (world px; clipped to the world's area), each worked
    /// out from all the world px it shows, inside the box or not. Returns the
    /// window px it drew (window px; clipped to the window; empty when none):
    /// the box rounded outwards, so that showing only those boxes shows the
    /// scaled picture.
    /// src: the world's pixels, W x H (sim/world.h), row y at src + y * spitch;
    /// dst: the window's, winw x winh, row y at dst + y * dpitch; pitches in px.
    region draw(const std::uint32_t* src, std::ptrdiff_t spitch, std::uint32_t* dst,
                std::ptrdiff_t dpitch, region world);
    /// Draws the whole window: the world's area, and the bars around it black
    /// (0xFF000000).
    void drawall(const std::uint32_t* src, std::ptrdiff_t spitch, std::uint32_t* dst,
                 std::ptrdiff_t dpitch);

private:
    /// World row j scaled across, window columns [o0, o1) of the area; kept in
    /// one of two rows, never in the one that holds row `keep`.
    const std::uint32_t* across(const std::uint32_t* src, std::ptrdiff_t spitch, int j, int keep,
                                int o0, int o1);

    viewport v_;
    stretch sx_, sy_;
    /// Two world rows scaled across, and which (-1: none) for the box drawn now.
    std::vector<std::uint32_t> rows_[2];
    int held_[2] = {-1, -1};
    /// Scratch for the second world px of each window column, and the columns'
    /// weights, each four times (once for each byte of a px).
    std::vector<std::uint32_t> seconds_;
    std::vector<std::uint8_t> weights_;
};
