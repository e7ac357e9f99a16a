// What the frame loop needs from the machine: a screen to draw on, and the
// keyboard, mouse and clock. SDL provides it in the program; tests script a fake.
#pragma once

#include "devices.h"
#include "screen.h"

class platform : public screen, public devices {};
