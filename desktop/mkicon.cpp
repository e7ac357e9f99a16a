// Writes Driftwell's scalable icon from the design the window's icon is drawn
// from (app/images/icon.cpp), so the two cannot drift apart.
//
// Usage: mkicon out.svg
#include <cstdio>
#include <string>

#include "icon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkicon out.svg\n");
        return 2;
    }
    const std::string svg = iconsvg();
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(svg.data(), 1, svg.size(), f) == svg.size();
    if (std::fclose(f) != 0 || !ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
