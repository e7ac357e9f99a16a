/*
 * Keeps a small cache of filtered images, each with a grid of sub-pixel phases filled on demand.
 * find picks or recycles an entry and calls settle for a phase not made yet; settle renders it,
 * then keeps either a reference to a mirrored phase or its own pixels, packed when possible.
 * viewof turns that record into a start, pitch and direction, which the mirror test reads through
 * as well.
 */
#include "canvas/stamps.h"

#include <algorithm>

#include "canvas/kernels.h"

namespace {
// Phases 0 and steps both count, so phase f has its mirror at steps - f.
constexpr int side = stamps::steps + 1;  ///< phases on each axis
}  // namespace

stamps::view stamps::find(const kind& k, int w, int h, int fx, int fy, const maker& make) {
    ++finds_;
    auto it = std::find_if(kinds_.begin(), kinds_.end(),
                           [&](const entry& e) { return e.k == k && e.w == w && e.h == h; });
    if (it == kinds_.end()) {
        if (kinds_.size() < mostkinds) {
            it = kinds_.emplace(kinds_.end());
        } else {
            it = std::min_element(kinds_.begin(), kinds_.end(),
                                  [](const entry& a, const entry& b) { return a.used < b.used; });
        }
        it->k = k;
        it->w = w;
        it->h = h;
        // Empties each phase of a recycled entry, so views of its former pixels no longer hold.
        it->phases.assign(side * side, {});
    }
    it->used = finds_;
    const int index = fy * side + fx;
    if (!it->phases[static_cast<std::size_t>(index)].made) settle(*it, fx, fy, make);
    return viewof(*it, index);
}

void stamps::settle(entry& e, int fx, int fy, const maker& make) {
    phase& p = e.phases[static_cast<std::size_t>(fy * side + fx)];
    std::vector<std::uint32_t> px(static_cast<std::size_t>(e.w) * e.h);
    make(fx, fy, px.data());
    p.made = true;
    // A phase past the middle may be the mirror image of the phase as far
    // before it, across or down.
    auto mirroring = [&](int ox, int oy) {
        const int other = oy * side + ox;
        // The other phase lies nearer the start on one axis, so this recursion ends; phases is not
        // resized meanwhile, which keeps p valid.
        if (!e.phases[static_cast<std::size_t>(other)].made) settle(e, ox, oy, make);
        if (!mirrors(e, px, other, ox != fx, oy != fy)) return false;
        const phase& o = e.phases[static_cast<std::size_t>(other)];
        // Points straight at a phase with its own pixels, so viewof follows one link only; the
        // flips combine by exclusive or, two on an axis cancelling.
        p.from = o.from < 0 ? other : o.from;
        p.mx = o.mx != (ox != fx);
        p.my = o.my != (oy != fy);
        return true;
    };
    if (fx > steps / 2 && mirroring(steps - fx, fy)) return;
    if (fy > steps / 2 && mirroring(fx, steps - fy)) return;
    const bool packable = std::all_of(px.begin(), px.end(), [](std::uint32_t c) {
        return c >> 24 == 0 && (c >> 16 & 255) == (c >> 8 & 255);
    });
    if (!packable) {
        p.px = std::move(px);
        return;
    }
    p.packed.resize(px.size());
    std::transform(px.begin(), px.end(), p.packed.begin(), [](std::uint32_t c) {
        return static_cast<std::uint16_t>((c >> 8 & 0xff00) | (c & 0xff));
    });
}

bool stamps::mirrors(const entry& e, const std::vector<std::uint32_t>& p, int other, bool mx,
                     bool my) const {
    const view v = viewof(e, other);
    for (int y = 0; y < e.h; ++y) {
        for (int x = 0; x < e.w; ++x) {
            if (p[static_cast<std::size_t>(y) * e.w + x] !=
                v.at(mx ? e.w - 1 - x : x, my ? e.h - 1 - y : y)) {
                return false;
            }
        }
    }
    return true;
}

stamps::view stamps::viewof(const entry& e, int index) const {
    const phase& p = e.phases[static_cast<std::size_t>(index)];
    const phase& o = p.from < 0 ? p : e.phases[static_cast<std::size_t>(p.from)];
    // Mirrored both ways, a 3 x 2 stamp starts at 1 * 3 + 2 = 5, its last pixel; pitch is then -3,
    // and at(1, 1) reads 5 - 3 - 1 = 1.
    const std::ptrdiff_t start =
        (p.my ? static_cast<std::ptrdiff_t>(e.h - 1) * e.w : 0) + (p.mx ? e.w - 1 : 0);
    view v;
    if (o.packed.empty()) {
        v.px = o.px.data() + start;
    } else {
        v.packed = o.packed.data() + start;
    }
    v.pitch = p.my ? -e.w : e.w;
    v.backwards = p.mx;
    return v;
}

std::uint32_t stamps::view::at(int x, int y) const {
    const std::ptrdiff_t i = y * pitch + (backwards ? -x : x);
    return packed ? widen(packed[i]) : px[i];
}

std::size_t stamps::bytes() const {
    std::size_t n = 0;
    for (const entry& e : kinds_) {
        for (const phase& p : e.phases) {
            n += p.px.size() * sizeof(std::uint32_t) + p.packed.size() * sizeof(std::uint16_t);
        }
    }
    return n;
}
