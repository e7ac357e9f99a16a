// Systems with no way of their own to learn of the display: what SDL says.
#include "display/display.h"
#include "display/plaindisplay.h"

monitor displayof(SDL_Window* w) {
    return plaindisplay(w);
}
