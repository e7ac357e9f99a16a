#include "stamps.h"

#include <algorithm>
#include <cstddef>

std::uint32_t* stamps::find(const kind& k, int w, int h, int fx, int fy, bool& fresh) {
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
        it->phases.assign((steps + 1) * (steps + 1), {});
    }
    it->used = finds_;
    std::vector<std::uint32_t>& s = it->phases[static_cast<std::size_t>(fy * (steps + 1) + fx)];
    fresh = s.empty();
    if (fresh) s.resize(static_cast<std::size_t>(w) * h);
    return s.data();
}
