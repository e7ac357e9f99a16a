// The devices half of the platform: keyboard, mouse and clock, polled.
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
    virtual void delay(int ms) = 0;         ///< whole ms; nothing for ms <= 0
};
