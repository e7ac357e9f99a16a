#include "view/placement.h"

#include <algorithm>
#include <cmath>

#include "sim/world.h"
#include "view/viewport.h"

placement place(const monitor& m) {
    double s = std::isfinite(m.scale) && m.scale > 0 ? m.scale : 1.0;
    s = std::clamp(s, smallestscale, largestscale);
    // A frame cannot take room away by being less than none.
    const int left = std::max(m.frame.left, 0), right = std::max(m.frame.right, 0);
    const int top = std::max(m.frame.top, 0), bottom = std::max(m.frame.bottom, 0);
    // The room the client area has inside the usable area.
    const int roomw = m.usable.w - left - right;
    const int roomh = m.usable.h - top - bottom;
    // Sized for the display's scale, then trimmed to the px the view of that
    // window fills (rounding may leave one side a px over).
    viewport v(static_cast<int>(std::lround(world::width * s)),
               static_cast<int>(std::lround(world::height * s)));
    if (v.w > roomw || v.h > roomh) {
        const int leastw = static_cast<int>(std::lround(world::width * smallestscale));
        const int leasth = static_cast<int>(std::lround(world::height * smallestscale));
        v = viewport(std::max(roomw, leastw), std::max(roomh, leasth));
    }
    placement p;
    p.w = v.w;
    p.h = v.h;
    p.scale = v.scale;
    const int outerw = p.w + left + right;
    const int outerh = p.h + top + bottom;
    p.x = m.usable.x + std::max(0, (m.usable.w - outerw) / 2);
    p.y = m.usable.y + std::max(0, (m.usable.h - outerh) / 2);
    return p;
}
