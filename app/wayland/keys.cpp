/*
 * Translates Linux event codes into the key and button numbers the rest of the program uses. Keys
 * go through a table worked out at compile time, buttons through a switch. In both, 0 means there
 * is no number for the code, and room's keyboard listener drops such keys.
 */
#include "wayland/keys.h"

#include <linux/input-event-codes.h>

#include <array>
#include <cstddef>

namespace {

// The highest code the table fills. A key with a higher code needs this raised, or the constant
// initialiser below fails to compile.
constexpr std::size_t lastkey = KEY_COMPOSE;

/// vkeyofevdev()'s table, by event code.
constexpr std::array<std::uint8_t, lastkey + 1> vkeys = [] {
    // Zeroed, so each code not set below reads as 0.
    std::array<std::uint8_t, lastkey + 1> t{};
    // Letters by their rows on the keyboard; the codes run along each row.
    const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    const int starts[] = {KEY_Q, KEY_A, KEY_Z};
    for (int r = 0; r < 3; ++r) {
        // KEY_Z is 44 and V stands three places along its row, so code 47 gets 'V'.
        for (int i = 0; rows[r][i]; ++i) t[starts[r] + i] = static_cast<std::uint8_t>(rows[r][i]);
    }
    for (int i = 0; i < 9; ++i) t[KEY_1 + i] = static_cast<std::uint8_t>('1' + i);
    // KEY_0 comes after KEY_9, not before KEY_1, so the loop cannot cover it.
    t[KEY_0] = '0';
    for (int i = 0; i < 10; ++i) t[KEY_F1 + i] = static_cast<std::uint8_t>(112 + i);
    // F11 and F12 do not follow F10 in the event codes, so they are set singly.
    t[KEY_F11] = 122;
    t[KEY_F12] = 123;
    // Keypad codes run by rows from 7 8 9 down, so they are listed here by digit: KEY_KP7 gets 96
    // + 7 = 103.
    const int keypad[] = {KEY_KP0, KEY_KP1, KEY_KP2, KEY_KP3, KEY_KP4,
                          KEY_KP5, KEY_KP6, KEY_KP7, KEY_KP8, KEY_KP9};
    for (int i = 0; i < 10; ++i) t[keypad[i]] = static_cast<std::uint8_t>(96 + i);
    t[KEY_ENTER] = 13;
    t[KEY_ESC] = 27;
    t[KEY_BACKSPACE] = 8;
    t[KEY_TAB] = 9;
    t[KEY_SPACE] = 32;
    t[KEY_MINUS] = 189;
    t[KEY_EQUAL] = 187;
    t[KEY_LEFTBRACE] = 219;
    t[KEY_RIGHTBRACE] = 221;
    t[KEY_BACKSLASH] = 220;
    t[KEY_SEMICOLON] = 186;
    t[KEY_APOSTROPHE] = 222;
    t[KEY_GRAVE] = 192;
    t[KEY_COMMA] = 188;
    t[KEY_DOT] = 190;
    t[KEY_SLASH] = 191;
    t[KEY_102ND] = 226;
    t[KEY_CAPSLOCK] = 20;
    t[KEY_SYSRQ] = 44;
    t[KEY_SCROLLLOCK] = 145;
    t[KEY_PAUSE] = 19;
    t[KEY_INSERT] = 45;
    t[KEY_HOME] = 36;
    t[KEY_PAGEUP] = 33;
    t[KEY_DELETE] = 46;
    t[KEY_END] = 35;
    t[KEY_PAGEDOWN] = 34;
    t[KEY_RIGHT] = 39;
    t[KEY_LEFT] = 37;
    t[KEY_DOWN] = 40;
    t[KEY_UP] = 38;
    t[KEY_NUMLOCK] = 144;
    t[KEY_KPSLASH] = 111;
    t[KEY_KPASTERISK] = 106;
    t[KEY_KPMINUS] = 109;
    t[KEY_KPPLUS] = 107;
    // The same as the main Enter, so Alt with either one switches fullscreen in room::keyed().
    t[KEY_KPENTER] = 13;
    t[KEY_KPDOT] = 110;
    t[KEY_COMPOSE] = 93;
    t[KEY_LEFTCTRL] = t[KEY_RIGHTCTRL] = 17;
    t[KEY_LEFTSHIFT] = t[KEY_RIGHTSHIFT] = 16;
    t[KEY_LEFTALT] = t[KEY_RIGHTALT] = 18;
    t[KEY_LEFTMETA] = 91;
    t[KEY_RIGHTMETA] = 92;
    return t;
}();

}  // namespace

int vkeyofevdev(std::uint32_t key) {
    // The code comes from the compositor and may lie past the table's end.
    return key < vkeys.size() ? vkeys[key] : 0;
}

int buttonofevdev(std::uint32_t button) {
    switch (button) {
        case BTN_LEFT:
            return 1;
        case BTN_RIGHT:
            return 2;
        case BTN_MIDDLE:
            return 3;
        default:
            return 0;
    }
}
