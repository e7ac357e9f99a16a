// The Wayland window's drawing: the CPU canvas, drawing the world's area in
// pixels of its own, whose present() scales what changed (scaler/scaler.h)
// into a free buffer of the window's size times the output's scale and shows
// it. Each buffer owes what changed since it was last shown, so a frame costs
// the changed boxes scaled, not the whole window; a buffer new or remade at
// another size shows the whole picture, black bars included.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "canvas/canvas.h"
#include "scaler/scaler.h"
#include "view/region.h"
#include "wayland/room.h"

class shmcanvas final : public canvas {
public:
    /// Draws the world's area (sim/world.h) into window r, which must outlive it.
    explicit shmcanvas(room& r);

    /// Shows what changed since the last present, scaled; never waits for the
    /// compositor. Where it holds every buffer, the changes wait for the next
    /// present that finds one free.
    void present() override;

private:
    room& r_;
    std::optional<scaler> scaler_;  ///< for the window's present size
    std::vector<region> damage_;    ///< scratch: window px shown this frame
};
