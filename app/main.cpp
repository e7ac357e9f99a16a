// Driftwell: pour a liquid of particles with the mouse; Escape ends it.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "images/bmp.h"
#include "loop/game.h"
#include "sdl/identity.h"
#include "sdl/sdl.h"
#include "sim/world.h"
#include "startdir.h"
#if DRIFTWELL_WAYLAND
#include "wayland/wayland.h"
#endif

namespace {
constexpr const char* spritefile = "blob.bmp";  ///< beside the program

/// The sprite, or nothing with one line on stderr that says why the built-in
/// disc stands in for it.
std::optional<image> sprite() {
    std::string why;
    std::optional<image> img = loadbmp(spritefile, &why);
    if (!img) {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::current_path(error);
        const std::string name = error ? spritefile : (folder / spritefile).string();
        std::fprintf(stderr, "driftwell: %s: %s; drawing a plain disc instead\n", name.c_str(),
                     why.c_str());
    }
    return img;
}
}  // namespace

int main() {
    // The sprite sits beside the program. If that folder cannot be entered the
    // built-in disc stands in for it: a blob.bmp in whatever folder the program
    // was started from is not its sprite.
    const bool home = startdir();

    nameapp();  // the window class the desktop entry names
    // The window's devices and the back end that draws in it, chosen for the
    // machine; the game draws on the one and reads the other.
#if DRIFTWELL_WAYLAND
    // Where the compositor draws window frames, a Wayland client of its own.
    std::optional<opened> native = openwayland("Driftwell", world::width, world::height);
    opened o = native ? std::move(*native) : opensdl("Driftwell", world::width, world::height);
#else
    opened o = opensdl("Driftwell", world::width, world::height);
#endif
    if (!o.dev) {
        std::fprintf(stderr, "driftwell: %s\n", o.why.c_str());
        return 1;
    }
    if (!home) {
        std::fprintf(stderr,
                     "driftwell: cannot enter the program's own folder to read %s; drawing a "
                     "plain disc instead\n",
                     spritefile);
    }
    game g(*o.scr, *o.dev, home ? sprite() : std::nullopt);
    return g.run();
}
