// The world the particles live in, which is also the drawing area every
// platform shows: the one place its size is written. The simulation's walls
// and cells, the window, the page and the benchmarks all read it from here.
#pragma once

namespace world {
constexpr int width = 1024;  ///< px; the right wall stands at x = width
constexpr int height = 768;  ///< px; the floor ripples a few px above y = height
}  // namespace world
