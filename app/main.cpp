// Driftwell: pour a liquid of particles with the mouse; Escape ends it.
#include <cstdio>
#include <string>

#include "bmp.h"
#include "game.h"
#include "sdl.h"
#include "startdir.h"

int main() {
    // The sprite sits beside the program. If the folder cannot be entered the
    // sprite is simply not found and the built-in disc stands in for it.
    startdir();

    std::string error;
    auto p = opensdl("Driftwell", 1024, 768, error);
    if (!p) {
        std::fprintf(stderr, "driftwell: %s\n", error.c_str());
        return 1;
    }
    game g(*p, loadbmp("blob.bmp"));
    return g.run();
}
