#include "wayland/shmcanvas.h"

#include <algorithm>

#include "sim/world.h"

namespace {

/// Rows of the changed area are taken in bands of this many, each band as
/// boxes over its changed columns: few boxes, each a handful of rows, which
/// the scaler draws a row pair at a time.
constexpr int band = 8;

}  // namespace

shmcanvas::shmcanvas(room& r) : canvas(world::width, world::height), r_(r) {}

void shmcanvas::present() {
    settle();
    // What changed, as boxes, owed to every buffer.
    const changedrows& changed = takechanged();
    for (std::size_t i = 0; i < changed.rows.size();) {
        const int top = changed.rows[i].y / band * band;
        std::uint64_t runs = 0;
        int y0 = changed.rows[i].y, y1 = y0;
        for (; i < changed.rows.size() && changed.rows[i].y < top + band; ++i) {
            runs |= changed.rows[i].runs;
            y1 = changed.rows[i].y + 1;
        }
        changed.columns(runs, [&](int x0, int x1) { r_.owe({x0, y0, x1, y1}); });
    }

    room::buffer* b = r_.freebuffer();
    if (!b) return;
    if (!scaler_ || scaler_->view().winw != b->w || scaler_->view().winh != b->h) {
        scaler_.emplace(r_.view());
    }
    damage_.clear();
    if (b->whole) {
        scaler_->drawall(pixels(), pitch(), b->px, b->stride);
        damage_.push_back({0, 0, b->w, b->h});
    } else {
        for (const region& w : b->owed) {
            const region d = scaler_->draw(pixels(), pitch(), b->px, b->stride, w);
            if (!d.empty()) damage_.push_back(d);
        }
    }
    b->whole = false;
    b->owed.clear();
    if (damage_.empty()) return;  // nothing new: the window shows it already
    r_.show(*b, damage_);
}
