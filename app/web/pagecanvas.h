// The web page's screen: the CPU canvas, shown on the page's <canvas>.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas/canvas.h"

class pagecanvas final : public canvas {
public:
    /// A drawing area of world::width x world::height px, sized on the page and
    /// shown black.
    pagecanvas();

    /// Puts the rows that changed since the last present on the page's <canvas>.
    void present() override;

private:
    std::vector<std::uint8_t> rgba_;  ///< rows as the <canvas> takes them, R G B A
};
