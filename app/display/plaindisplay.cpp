/*
 * Asks SDL where a window's display lies, falling back from the usable area to the whole bounds,
 * then to an empty rectangle.
 */
#include "display/plaindisplay.h"

SDL_Rect displaybounds(SDL_Window* w) {
    SDL_Rect r{0, 0, 0, 0};
    const int i = SDL_GetWindowDisplayIndex(w);
    if (i < 0 || SDL_GetDisplayBounds(i, &r) != 0) return {0, 0, 0, 0};
    return r;
}

monitor plaindisplay(SDL_Window* w) {
    monitor m;
    SDL_Rect r = displaybounds(w);
    const int i = SDL_GetWindowDisplayIndex(w);
    SDL_Rect usable{};
    // An empty usable area also keeps the whole bounds.
    if (i >= 0 && SDL_GetDisplayUsableBounds(i, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        r = usable;
    }
    m.usable = {r.x, r.y, r.w, r.h};
    return m;
}
