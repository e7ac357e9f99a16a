// What the frame loop needs from the machine: a screen to draw on (screen.h)
// and the keyboard, mouse and clock (devices.h). The loop (loop/game.h) reaches
// the machine through nothing else. SDL provides them on the desktop (sdl/), a
// web page in a browser (web/), and tests script a fake. The two halves are
// separate objects: a platform's devices know nothing of the drawing back end
// that draws for them, and each program's main() hands both to the game.
//
// A new platform provides, besides the two halves:
//  - a drawing area of world::width x world::height px (sim/world.h), cleared to
//    black and shown before the first frame;
//  - the sprite, "blob.bmp" from the program's own folder (or beside the page),
//    decoded with images/bmp.h; when it is missing or refused, one line on the
//    platform's error stream saying why, and std::nullopt to the game, which then
//    draws the built-in disc;
//  - one of two ways to run the frames:
//      - blocking, where the program may sleep between frames (a desktop):
//        game::run() until it returns, its value the exit status; delay() sleeps;
//      - called back by the display, where it may not (a web page): game::poll()
//        from every display callback until it answers `ended`, then stop asking;
//        delay() is never called and may return at once;
//  - an end only through Escape: closing the window does nothing, and once the
//    run has ended nothing is drawn again.
#pragma once

#include "platform/devices.h"
#include "platform/screen.h"
