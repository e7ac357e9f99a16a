// Every particle of a run, in creation order. Slots are never emptied or
// reordered once filled; the store owns its particles.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "sim/sweeper.h"
#include "sim/verlet.h"

struct store {
    static constexpr std::int32_t slots = 2000;

    std::array<std::unique_ptr<verlet>, slots> verlets;  ///< 0 .. vcount-1 in use
    std::int32_t vcount = 0;
    sweeper sweeping;  ///< what the sweep keeps between calls (sweeper.h)
};
