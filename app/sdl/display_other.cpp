// Systems with no way of their own to learn of the display: what SDL says.
#include "sdl/display.h"
#include "sdl/plaindisplay.h"

monitor displayof(SDL_Window* w) {
    return plaindisplay(w);
}
