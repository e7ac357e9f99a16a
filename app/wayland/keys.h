// The keys and buttons of a Wayland seat as Driftwell names them. Wayland
// gives Linux's input event codes (linux/input-event-codes.h): by key
// position, whatever the keyboard layout, as SDL's scancodes are.
#pragma once

#include <cstdint>

/// The Windows virtual-key code of the key with event code `key` (KEY_ESC
/// 1, KEY_V 47...), by key position as sdl/keys.h maps SDL's scancodes; 0 for
/// keys Driftwell has no code for.
int vkeyofevdev(std::uint32_t key);

/// Driftwell's button number for a pointer button's event code (BTN_LEFT 1,
/// BTN_RIGHT 2, BTN_MIDDLE 3); 0 for others.
int buttonofevdev(std::uint32_t button);
