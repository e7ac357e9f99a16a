// The devices half of the platform: keyboard, mouse and clock, polled.
//
// Contract, as the frame loop relies on it:
//  - Any query of a key, a button or the pointer may first take in the input
//    events pending (a desktop pumps its window's queue), so two queries in one
//    frame may see different states. A platform whose events arrive only
//    between frames (a web page) has nothing to take in. Queries must be cheap:
//    a frame at the particle cap makes some three thousand, as the pointer is
//    read afresh for each particle poured and pulled and V for each one drawn.
//  - A key is down from its press to its release; auto-repeat changes nothing.
//  - While any button is held the pointer is captured: its position keeps
//    following it outside the drawing area (then negative or beyond the area)
//    and the release still arrives there. With no button held the position
//    keeps its last value when the pointer leaves. (0, 0) before it first moves.
//  - Losing or regaining the focus releases every key and button; the position
//    stays.
//  - millisecs() never goes back (but for the wrap at 2^32).
#pragma once

#include <cstdint>

namespace vk {
constexpr int escape = 27;  ///< Windows virtual-key codes
constexpr int v = 86;
}  // namespace vk

class devices {
public:
    virtual ~devices() = default;

    virtual bool keydown(int vk) = 0;        ///< Windows virtual-key code
    virtual bool mousedown(int button) = 0;  ///< 1 left, 2 right, 3 middle
    virtual int mousex() = 0;                ///< drawing-area px
    virtual int mousey() = 0;

    virtual std::uint32_t millisecs() = 0;  ///< ms, wraps at 2^32
    /// Sleeps whole ms; nothing for ms <= 0. Never called on a platform that runs
    /// the frames from the display's callbacks (platform.h).
    virtual void delay(int ms) = 0;
};
