#include "sdl/boxes.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace boxes {

reach scaled(double area) {
    if (!(area > 1)) return unscaled;
    return {static_cast<int>(unscaled.mergegap / area),
            static_cast<int>(unscaled.mergecolumns / area), 90};
}

std::vector<box> of(const changedrows& changed, const reach& r) {
    const int w = changed.width, chunk = changed.chunk;
    std::vector<box> out, open, next;       // open: the last band's boxes, which may grow down
    std::vector<std::pair<int, int>> runs;  // a band's columns, in chunks [first, end)
    int openband = -1;                      // the band `open` came from
    auto row = changed.rows.begin();
    const auto stop = changed.rows.end();
    while (row != stop) {
        const int band = row->y / bandrows, below = (band + 1) * bandrows;
        // The band's changed columns and its first and last changed rows.
        std::uint64_t across = 0;
        const int first = row->y;
        int last = first;
        for (; row != stop && row->y < below; ++row) {
            across |= row->runs;
            last = row->y;
        }
        // Boxes of a band above the one before can grow no further.
        if (openband != band - 1) {
            out.insert(out.end(), open.begin(), open.end());
            open.clear();
        }
        // Runs of the band a few columns apart go as one.
        runs.clear();
        eachrun(across, [&](int run, int n) {
            if (!runs.empty() && (run - runs.back().second) * chunk <= r.mergecolumns) {
                runs.back().second = run + n;
            } else {
                runs.emplace_back(run, run + n);
            }
        });
        // Most of the width goes as whole rows.
        int px = 0;
        for (const auto& [run, end] : runs) px += (end - run) * chunk;
        if (px * 100 >= w * r.wholerows) runs.assign(1, {0, (w + chunk - 1) / chunk});
        next.clear();
        for (const auto& [run, end] : runs) {
            const int x0 = run * chunk, x1 = std::min(end * chunk, w);
            // A box of the band above with the same columns grows down over
            // any few unchanged rows between.
            auto above = std::find_if(open.begin(), open.end(), [&](const box& b) {
                return b.x0 == x0 && b.x1 == x1 && first - b.y1 <= r.mergegap;
            });
            if (above != open.end()) {
                above->y1 = last + 1;
                next.push_back(*above);
                above->x1 = above->x0;  // taken
            } else {
                next.push_back({x0, first, x1, last + 1});
            }
        }
        for (const box& b : open) {
            if (b.x1 > b.x0) out.push_back(b);
        }
        open.swap(next);
        openband = band;
    }
    out.insert(out.end(), open.begin(), open.end());
    std::sort(out.begin(), out.end(),
              [](const box& a, const box& b) { return a.y0 != b.y0 ? a.y0 < b.y0 : a.x0 < b.x0; });
    return out;
}

}  // namespace boxes
