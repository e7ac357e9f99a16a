// Systems whose windows always have a manager: the desktop itself.
#include "display/managed.h"

bool managed(SDL_Window*) {
    return true;
}
