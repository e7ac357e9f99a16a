// The platform over SDL2: one fixed window, SDL's 2D renderer, input and clock.
#pragma once

#include <memory>
#include <string>

#include "platform.h"

/// Opens the window (centred, not resizable, cleared to black and shown) and
/// returns the platform, or nullptr with `error` set to one line naming the cause.
std::unique_ptr<platform> opensdl(const char* title, int w, int h, std::string& error);
