/*
 * Tells the desktop which class and icon the program's windows have.
 */
#include "sdl/identity.h"

#include "images/icon.h"

void nameapp() {
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", appid, 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", appid, 0);
}

void seticon(SDL_Window* win) {
    image img = iconimage(64);
    // The surface borrows img's pixels without copying them, so img must outlive it.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(img.rgba.data(), img.w, img.h, 32,
                                                        img.w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return;  // the window keeps the desktop's default icon
    SDL_SetWindowIcon(win, s);
    SDL_FreeSurface(s);
}
