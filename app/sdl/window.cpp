#include "sdl/window.h"

#include "sdl/keys.h"
#include "display/managed.h"
#include "display/plaindisplay.h"
#include "view/pointer.h"

namespace {
viewport viewof(SDL_Window* w) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    return viewport(ww, wh);
}
}  // namespace

window::window(SDL_Window* win) : win_(win), view_(viewof(win)), managed_(managed(win)) {}

window::~window() {
    if (captured_) SDL_CaptureMouse(SDL_FALSE);
    SDL_DestroyWindow(win_);
    SDL_Quit();
}

void window::fullscreen(bool on) {
    if (on == full_) return;
    if (managed_) {
        // The window manager sizes it to the display, above the panels, and
        // gives it back its place and size.
        if (SDL_SetWindowFullscreen(win_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    } else if (on) {
        // Nothing would answer SDL's request (it would report the display's
        // size while the window kept its own): made borderless and as large
        // as the display by hand.
        const SDL_Rect b = displaybounds(win_);
        if (b.w <= 0 || b.h <= 0) return;
        SDL_GetWindowPosition(win_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(win_, &windowed_.w, &windowed_.h);
        SDL_SetWindowBordered(win_, SDL_FALSE);
        SDL_SetWindowSize(win_, b.w, b.h);
        SDL_SetWindowPosition(win_, b.x, b.y);
        SDL_RaiseWindow(win_);
    } else {
        SDL_SetWindowBordered(win_, SDL_TRUE);
        SDL_SetWindowSize(win_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(win_, windowed_.x, windowed_.y);
    }
    full_ = on;
    view_ = viewof(win_);
}

bool window::togglekey(const SDL_KeyboardEvent& k) {
    if (k.repeat) return false;
    const SDL_Scancode s = k.keysym.scancode;
    return s == SDL_SCANCODE_F11 ||
           ((s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER) && (k.keysym.mod & KMOD_ALT));
}

bool window::keydown(int vk) {
    pump();
    return in_.keydown(vk);
}

bool window::mousedown(int button) {
    pump();
    return in_.buttondown(button);
}

int window::mousex() {
    pump();
    return in_.x();
}

int window::mousey() {
    pump();
    return in_.y();
}

std::uint32_t window::millisecs() {
    unchecked_ = 0;  // the next query looks at the clock
    return SDL_GetTicks();
}

void window::delay(int ms) {
    if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
}

/// Takes in every pending window event. Asking the X server costs several
/// microseconds, and a frame at the particle cap asks up to three thousand
/// times (the pull reads the pointer twice a particle, the drawing V once), so
/// the server is asked at most once a millisecond; an event is then taken in at
/// most that much later than it arrived. Even reading the clock costs tens of
/// nanoseconds here, so it is read on the first query after the frame loop read
/// its own clock (which it does last before each present, so the query is at
/// the top of the next frame) and then only every `checkevery` queries, which
/// adds microseconds to that delay.
void window::pump() {
    if (unchecked_ > 0) {
        --unchecked_;
        return;
    }
    unchecked_ = checkevery - 1;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (pumped_ && now - lastpump_ < pumpgap_) return;
    pumped_ = true;
    lastpump_ = now;
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (e.type == SDL_KEYDOWN && togglekey(e.key)) fullscreen(!full_);
                if (const int vk = vkey(e.key.keysym.scancode)) {
                    in_.key(vk, e.type == SDL_KEYDOWN, e.key.repeat != 0);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                in_.button(buttonof(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
                capture();
                break;
            case SDL_MOUSEMOTION:
                in_.motion(worldx(view_, e.motion.x), worldy(view_, e.motion.y));
                break;
            case SDL_WINDOWEVENT:
                // The close box and Alt+F4 (SDL_WINDOWEVENT_CLOSE, then SDL_QUIT)
                // are ignored: only Escape ends Driftwell.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    in_.focus();
                    capture();
                }
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED && exposed_) exposed_();
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    view_ = viewport(e.window.data1, e.window.data2);
                }
                break;
            default:
                break;
        }
    }
}

/// Holds the mouse while any button is down, so that motion and the release
/// still arrive from outside the window.
void window::capture() {
    const bool want = in_.anybutton();
    if (want != captured_ && SDL_CaptureMouse(want ? SDL_TRUE : SDL_FALSE) == 0) {
        captured_ = want;
    }
}
