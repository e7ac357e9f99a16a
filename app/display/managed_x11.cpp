// On X11: a window manager that follows EWMH names itself through a check
// window on the root window that names itself in turn (one that has gone
// leaves a stale one behind). Other SDL video drivers have their compositor.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "display/managed.h"

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const auto asked = xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, asked, nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

/// The window named by property `check` of window w; 0 when none.
xcb_window_t named(xcb_connection_t* c, xcb_window_t w, xcb_atom_t check) {
    const auto asked = xcb_get_property(c, 0, w, check, XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t* r = xcb_get_property_reply(c, asked, nullptr);
    xcb_window_t out = 0;
    if (r && r->type == XCB_ATOM_WINDOW && r->format == 32 &&
        xcb_get_property_value_length(r) >= 4) {
        std::memcpy(&out, xcb_get_property_value(r), 4);
    }
    std::free(r);
    return out;
}

}  // namespace

bool managed(SDL_Window*) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return true;
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    bool yes = false;
    if (!xcb_connection_has_error(c)) {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
        if (it.rem) {
            const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
            const xcb_window_t w = named(c, it.data->root, check);
            yes = w != 0 && named(c, w, check) == w;
        }
    }
    xcb_disconnect(c);
    return yes;
}
