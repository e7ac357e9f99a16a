// Driftwell: pour a liquid of particles with the mouse; Escape ends it.
#include <cstdio>

#include "bmp.h"
#include "game.h"
#include "sdl.h"
#include "startdir.h"

int main() {
    // The sprite sits beside the program. If the folder cannot be entered the
    // sprite is simply not found and the built-in disc stands in for it.
    startdir();

    opened o = opensdl("Driftwell", 1024, 768);
    if (!o.p) {
        std::fprintf(stderr, "driftwell: %s\n", o.why.c_str());
        return 1;
    }
    game g(*o.p, loadbmp("blob.bmp"));
    return g.run();
}
