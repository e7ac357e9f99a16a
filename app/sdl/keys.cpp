/*
 * Translates SDL's key positions and mouse buttons into the program's own numbers. Keys go through
 * a table built at compile time and indexed by scancode, buttons through a switch; both give 0 for
 * input without a number, so callers can test for that one value.
 */
#include "sdl/keys.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

/// vkey()'s table, by scancode.
constexpr std::array<std::uint8_t, SDL_SCANCODE_RGUI + 1> vkeys = [] {
    // Starts as all zeros, so a scancode not filled in below reads as "no code". RGUI is the
    // highest scancode entered, which sets the table's size.
    std::array<std::uint8_t, SDL_SCANCODE_RGUI + 1> t{};
    for (int i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = static_cast<std::uint8_t>('A' + i);
    // SDL orders the digits 1 to 9 and then 0, so 0 cannot be part of this run.
    for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_1 + i] = static_cast<std::uint8_t>('1' + i);
    t[SDL_SCANCODE_0] = '0';
    for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F1 + i] = static_cast<std::uint8_t>(112 + i);
    // Keypad 1 to 9 become 97 to 105; 0 again stands apart, at 96.
    for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_KP_1 + i] = static_cast<std::uint8_t>(97 + i);
    t[SDL_SCANCODE_KP_0] = 96;
    t[SDL_SCANCODE_RETURN] = 13;
    t[SDL_SCANCODE_ESCAPE] = 27;
    t[SDL_SCANCODE_BACKSPACE] = 8;
    t[SDL_SCANCODE_TAB] = 9;
    t[SDL_SCANCODE_SPACE] = 32;
    t[SDL_SCANCODE_MINUS] = 189;
    t[SDL_SCANCODE_EQUALS] = 187;
    t[SDL_SCANCODE_LEFTBRACKET] = 219;
    t[SDL_SCANCODE_RIGHTBRACKET] = 221;
    t[SDL_SCANCODE_BACKSLASH] = 220;
    t[SDL_SCANCODE_SEMICOLON] = 186;
    t[SDL_SCANCODE_APOSTROPHE] = 222;
    t[SDL_SCANCODE_GRAVE] = 192;
    t[SDL_SCANCODE_COMMA] = 188;
    t[SDL_SCANCODE_PERIOD] = 190;
    t[SDL_SCANCODE_SLASH] = 191;
    t[SDL_SCANCODE_NONUSBACKSLASH] = 226;
    t[SDL_SCANCODE_CAPSLOCK] = 20;
    t[SDL_SCANCODE_PRINTSCREEN] = 44;
    t[SDL_SCANCODE_SCROLLLOCK] = 145;
    t[SDL_SCANCODE_PAUSE] = 19;
    t[SDL_SCANCODE_INSERT] = 45;
    t[SDL_SCANCODE_HOME] = 36;
    t[SDL_SCANCODE_PAGEUP] = 33;
    t[SDL_SCANCODE_DELETE] = 46;
    t[SDL_SCANCODE_END] = 35;
    t[SDL_SCANCODE_PAGEDOWN] = 34;
    t[SDL_SCANCODE_RIGHT] = 39;
    t[SDL_SCANCODE_LEFT] = 37;
    t[SDL_SCANCODE_DOWN] = 40;
    t[SDL_SCANCODE_UP] = 38;
    t[SDL_SCANCODE_NUMLOCKCLEAR] = 144;
    t[SDL_SCANCODE_KP_DIVIDE] = 111;
    t[SDL_SCANCODE_KP_MULTIPLY] = 106;
    t[SDL_SCANCODE_KP_MINUS] = 109;
    t[SDL_SCANCODE_KP_PLUS] = 107;
    t[SDL_SCANCODE_KP_ENTER] = 13;
    t[SDL_SCANCODE_KP_PERIOD] = 110;
    t[SDL_SCANCODE_APPLICATION] = 93;
    // Left and right modifiers share one code, so callers cannot tell the sides apart.
    t[SDL_SCANCODE_LCTRL] = t[SDL_SCANCODE_RCTRL] = 17;
    t[SDL_SCANCODE_LSHIFT] = t[SDL_SCANCODE_RSHIFT] = 16;
    t[SDL_SCANCODE_LALT] = t[SDL_SCANCODE_RALT] = 18;
    t[SDL_SCANCODE_LGUI] = 91;
    t[SDL_SCANCODE_RGUI] = 92;
    return t;
}();

}  // namespace

int vkey(SDL_Scancode s) {
    // Unsigned, so a negative scancode becomes huge and fails the same bound check as one past the
    // end.
    const auto i = static_cast<std::size_t>(s);
    return i < vkeys.size() ? vkeys[i] : 0;
}

int buttonof(Uint8 b) {
    switch (b) {
        // SDL numbers the middle button 2 and the right one 3; here they are the other way round.
        case SDL_BUTTON_LEFT:
            return 1;
        case SDL_BUTTON_RIGHT:
            return 2;
        case SDL_BUTTON_MIDDLE:
            return 3;
        default:
            return 0;
    }
}
