// Driftwell's start-up and frame loop, over any platform: it draws on a screen
// and reads the devices that come with it (platform/platform.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "images/image.h"
#include "loop/landmarks.h"
#include "loop/pacer.h"
#include "platform/platform.h"
#include "sim/store.h"

class game {
public:
    /// Start-up after the display is open: loads `sprite` (or the built-in disc
    /// when there is none) into `s`, makes the empty store, zeroes the pour
    /// counter and takes the frame stamp from `d`'s clock. `s` and `d` (and
    /// `watch`, when given: told each frame's landmarks) must outlive the game.
    game(screen& s, devices& d, std::optional<image> sprite, landmarks* watch = nullptr);

    /// One frame, for a platform that can block: drawn, then shown when its slot
    /// comes (the pacer sleeps until then). False, having done nothing, when
    /// Escape is down.
    bool frame();

    /// Frames until Escape; the exit status.
    int run();

    /// What a display callback did.
    enum class tick {
        idle,   ///< no frame was due
        shown,  ///< one frame was drawn and shown
        ended,  ///< Escape was down: the run is over, and nothing was drawn
    };
    /// For a platform that cannot block between frames (a web page): called from
    /// each of the display's callbacks with the time of the beat it answers (ms,
    /// on the platform's clock), it draws and shows one frame when one is due
    /// (pacer::due()), never more, and never sleeps.
    tick poll(std::uint32_t beat);

    store& particles() { return *world_; }

private:
    /// A frame up to its present: false, having done nothing, when Escape is down.
    bool compose();
    /// Presents the frame composed.
    void show();
    void pour();
    void pullall();
    void counters();

    screen& s_;
    devices& d_;
    landmarks* watch_;  ///< nullptr: nobody is told
    pacer pacer_;
    std::unique_ptr<store> world_;
    int blob_ = -1;
    std::int32_t pours_ = 0;   ///< pour counter
    std::uint32_t stamp_ = 0;  ///< clock after the previous frame's counters, ms
};
