// One axis of the scaler (scaler.h): for each window px along it, the two world
// px it mixes and how much of the second. Worked out once per view.
//
// The filter, by how n world px become `out` window px:
//  - out == n: each window px is its world px.
//  - out > n, the area's scale s = out / n above 1: coverage ("sharp
//    bilinear"). Window px o covers world [o / s, (o + 1) / s); it takes the
//    world px under it weighted by how much of it each covers. That is at most
//    two, and only a window px straddling the seam of two world px mixes them:
//    the others show one world px each, so the picture stays as crisp as whole
//    blocks and every world px is drawn equally wide (nearest neighbour would
//    make some 1 px wider than others, and moving particles shimmer; bilinear
//    blurs every edge). At a whole scale nothing is mixed: blocks of s px.
//  - out < n, shrinking: bilinear, window px centres on world px centres. Exact
//    coverage would mix up to three world px (more below 1/2); at the scales a
//    window is shrunk to (just below 1, to fit a small screen) the two look
//    alike and two taps cost a third as much.
// Weights are in 1/256, rounded to nearest.
#pragma once

#include <cstdint>
#include <vector>

class stretch {
public:
    /// n world px onto `out` window px; n >= 1, out >= 1.
    stretch(int n, int out);

    /// out / n when that is whole, else 0: world px then show as blocks of that
    /// many window px, unmixed.
    int whole() const { return whole_; }

    /// Window px o (0..out-1) shows world px a(o) mixed with b(o), weight(o) /
    /// 256 of b and the rest of a; a(o) <= b(o) <= a(o) + 1, both in 0..n-1.
    /// weight(o) is 0..255, and 0 whenever b(o) == a(o).
    int a(int o) const { return a_[static_cast<std::size_t>(o)]; }
    int b(int o) const { return b_[static_cast<std::size_t>(o)]; }
    int weight(int o) const { return w_[static_cast<std::size_t>(o)]; }

    /// The window px that show anything of world px [k0, k1): [first, last + 1)
    /// of those whose a(), or b() with a weight above 0, lies in it. Empty
    /// (from == to) when none does (only when shrinking to about 1/2 or less,
    /// where some world px fall between the taps) or when k0 >= k1;
    /// 0 <= k0, k1 <= n.
    struct span {
        int from = 0, to = 0;
    };
    span showing(int k0, int k1) const;

    /// a() and b() of every window px, from o = 0: for loops over many.
    const std::int32_t* as() const { return a_.data(); }
    const std::int32_t* bs() const { return b_.data(); }

private:
    int whole_;
    std::vector<std::int32_t> a_, b_;
    std::vector<std::uint8_t> w_;
    /// Per world px k: the first window px that shows k or anything right of
    /// it, and one past the last that shows k or anything left of it.
    std::vector<std::int32_t> firstfrom_, endto_;
};
