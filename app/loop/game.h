// Driftwell's start-up and frame loop, over any platform.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "image.h"
#include "pacer.h"
#include "platform.h"
#include "store.h"

class game {
public:
    /// Start-up after the display is open: loads `sprite` (or the built-in disc
    /// when there is none), makes the empty store, zeroes the pour counter and
    /// takes the frame stamp.
    game(platform& p, std::optional<image> sprite);

    /// One frame. False, having done nothing, when Escape is down.
    bool frame();

    /// Frames until Escape; the exit status.
    int run();

    store& particles() { return *world_; }

private:
    void pour();
    void pullall();
    void counters();

    platform& p_;
    pacer pacer_;
    std::unique_ptr<store> world_;
    int blob_ = -1;
    std::int32_t pours_ = 0;   ///< pour counter
    std::uint32_t stamp_ = 0;  ///< clock after the previous frame's counters, ms
};
