/*
 * Keeps the latest state reported by window events for the loop to poll; codes out of range are
 * ignored when written and read as up.
 */
#include "platform/input.h"

#include <cstddef>

namespace {
bool keyok(int code) {
    return code >= 0 && code < 256;
}
bool buttonok(int b) {
    return b >= 1 && b <= 3;
}
}  // namespace

void input::key(int code, bool down, bool repeat) {
    // Auto-repeat presses say nothing new: the key is already down.
    if (repeat || !keyok(code)) return;
    keys_[static_cast<std::size_t>(code)] = down;
}

void input::button(int b, bool down) {
    if (buttonok(b)) buttons_[static_cast<std::size_t>(b)] = down;
}

void input::motion(int x, int y) {
    x_ = x;
    y_ = y;
}

void input::focus() {
    // A release may go elsewhere while the focus is away, leaving a key stuck down. A key still
    // held then reads as up until a fresh press, since repeats are ignored.
    keys_.fill(false);
    buttons_.fill(false);
}

bool input::keydown(int code) const {
    return keyok(code) && keys_[static_cast<std::size_t>(code)];
}

bool input::buttondown(int b) const {
    return buttonok(b) && buttons_[static_cast<std::size_t>(b)];
}

bool input::anybutton() const {
    return buttons_[1] || buttons_[2] || buttons_[3];
}
