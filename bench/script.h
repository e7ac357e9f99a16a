// frame_bench's script: what the mouse and keyboard do, frame by frame. The
// desktop's frame_bench (frame.cpp) and the browser's (webframe.cpp) play it alike.
//
// A run of n frames (in a soak, each minute of it) is cut into four phases by
// frame number:
//
//   pour     [0, 0.30 n)      left button held, the pointer sweeping to and fro
//                             across the width at y = 150, about 8 px a frame.
//                             One particle a frame from the second frame on, so
//                             1000 are in by frame 1001: n >= 3337 fills the
//                             store (the default 3600 pours for 1080 frames).
//   settled  [0.30 n, 0.55 n) nothing held: the heap comes to rest on the floor.
//   pull     [0.55 n, 0.80 n) right button held, the pointer circling (radius
//                             200 px about (512, 450), a turn every 3 s): the
//                             heap is dragged up into a moving clump.
//   streaks  [0.80 n, n)      V held: streaks while the clump falls back.
//
// A frame is counted as it begins (relay.h); every input query after it answers
// for that frame. Escape is answered down once the run's frames are done.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

#include "platform/devices.h"

enum phase { pour, settled, pull, streaks, phases };
constexpr std::array<const char*, phases> phasenames{"pour", "settled", "pull", "streaks"};

/// The first frame of phase p in a run of n frames.
inline long phasestart(int p, long n) {
    constexpr std::array<long, phases> percent{0, 30, 55, 80};
    return n * percent[static_cast<std::size_t>(p)] / 100;
}

inline phase phaseof(long frame, long n) {
    int p = streaks;
    while (p > pour && frame < phasestart(p, n)) --p;
    return static_cast<phase>(p);
}

/// Whether the script holds mouse button b (1 left, 2 right) in phase p.
inline bool held(int b, phase p) {
    return (b == 1 && p == pour) || (b == 2 && p == pull);
}

/// Whether the script holds key vk (Escape aside) in phase p.
inline bool keyheld(int vk, phase p) {
    return vk == vk::v && p == streaks;
}

/// Moves the pointer (x, y) for frame `frame` of a run of n; in the phases where
/// it does not move it stays where it was.
inline void movepointer(long frame, long n, int& x, int& y) {
    const phase p = phaseof(frame, n);
    const long first = frame - phasestart(p, n);
    if (p == pour) {
        constexpr long turn = 240;  ///< frames for one sweep there and back
        const long k = first % turn;
        const double t = k < turn / 2 ? double(k) / (turn / 2) : double(turn - k) / (turn / 2);
        x = 40 + static_cast<int>(std::lround(944 * t));
        y = 150;
    } else if (p == pull) {
        constexpr double pi = 3.14159265358979323846;
        const double a = 2 * pi * double(first) / 180;
        x = 512 + static_cast<int>(std::lround(200 * std::cos(a)));
        y = 450 + static_cast<int>(std::lround(200 * std::sin(a)));
    }
}
