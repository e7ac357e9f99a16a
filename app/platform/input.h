// Key, button and pointer state as the frame loop sees it, fed by window events.
#pragma once

#include <array>

class input {
public:
    void key(int code, bool down, bool repeat);  ///< code: Windows virtual-key code
    void button(int b, bool down);               ///< 1 left, 2 right, 3 middle
    void motion(int x, int y);                   ///< drawing-area px
    void focus();                                ///< focus lost or gained: all released

    bool keydown(int code) const;
    bool buttondown(int b) const;
    bool anybutton() const;
    int x() const { return x_; }
    int y() const { return y_; }

private:
    std::array<bool, 256> keys_{};
    std::array<bool, 4> buttons_{};
    int x_ = 0, y_ = 0;
};
