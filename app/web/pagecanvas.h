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

    ~pagecanvas() override;
    pagecanvas(const pagecanvas&) = delete;
    pagecanvas& operator=(const pagecanvas&) = delete;

    /// Puts the rows that changed since the last present on the page's <canvas>,
    /// or every row when the page's pixels were lost since (repaint()).
    void present() override;

    /// The page's <canvas> lost its pixels (its 2D context was lost and given
    /// back blank): the next present puts the whole area.
    void repaint() { whole_ = true; }

    /// The canvas shown on the page (page.cpp's driftwell_repaint() goes to it):
    /// the one made last, nullptr before.
    static pagecanvas* shown() { return shown_; }

private:
    static pagecanvas* shown_;
    std::vector<std::uint8_t> rgba_;  ///< rows as the <canvas> takes them, R G B A
    bool whole_ = false;              ///< the next present puts every row
};
