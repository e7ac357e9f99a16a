// The display on X11, asked of the X server over a connection of our own (as
// xserver.cpp asks it what it offers for OpenGL): the desktop's scale from the
// resource database, the usable area from the window manager's _NET_WORKAREA,
// and the frame it will put round the window from _NET_FRAME_EXTENTS. Other
// SDL video drivers get what SDL alone tells (plaindisplay.h).
#include <SDL.h>
#include <SDL_syswm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "display/display.h"
#include "display/plaindisplay.h"
#include "display/resources.h"

namespace {

/// How long to wait for the window manager to say how large a frame it will
/// put round the window. A window manager that offers to tell answers within a
/// round trip or two; one that does not leaves the frame unknown (0).
constexpr auto framewait = std::chrono::milliseconds(100);

class xconnection {
public:
    xconnection() : c_(xcb_connect(nullptr, &screen_)) {}
    ~xconnection() { xcb_disconnect(c_); }
    xconnection(const xconnection&) = delete;
    xconnection& operator=(const xconnection&) = delete;

    bool ok() const { return !xcb_connection_has_error(c_); }
    xcb_connection_t* get() const { return c_; }

    xcb_window_t root() const {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        for (int i = 0; i < screen_ && it.rem; ++i) xcb_screen_next(&it);
        return it.rem ? it.data->root : 0;
    }

    xcb_atom_t atom(const char* name) const {
        const auto asked =
            xcb_intern_atom(c_, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c_, asked, nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return a;
    }

    /// Property `prop` of window w: its bytes, and its format (8, 16 or 32)
    /// in `format`; empty when w has none of type `type`.
    std::vector<std::uint8_t> property(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type,
                                       int* format = nullptr) const {
        std::vector<std::uint8_t> out;
        if (prop == XCB_ATOM_NONE) return out;
        // At most 4 MB: a resource database is some kilobytes.
        const auto asked = xcb_get_property(c_, 0, w, prop, type, 0, 1u << 20);
        xcb_get_property_reply_t* r = xcb_get_property_reply(c_, asked, nullptr);
        if (r && r->type == type && r->format != 0) {
            const auto* p = static_cast<const std::uint8_t*>(xcb_get_property_value(r));
            const int n = xcb_get_property_value_length(r);
            if (n > 0) out.assign(p, p + n);
            if (format) *format = r->format;
        }
        std::free(r);
        return out;
    }

    /// A property of 32-bit values (CARDINAL, WINDOW, ATOM) as numbers.
    std::vector<std::uint32_t> longs(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type) const {
        int format = 0;
        const std::vector<std::uint8_t> bytes = property(w, prop, type, &format);
        std::vector<std::uint32_t> out;
        if (format != 32 || bytes.size() < 4) return out;
        out.resize(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }

private:
    int screen_ = 0;
    xcb_connection_t* c_;
};

/// Whether an EWMH window manager runs (its check window names itself) and
/// offers to tell the frame before a window is shown.
bool tellsframes(const xconnection& x, xcb_window_t root) {
    const xcb_atom_t check = x.atom("_NET_SUPPORTING_WM_CHECK");
    const std::vector<std::uint32_t> w = x.longs(root, check, XCB_ATOM_WINDOW);
    if (w.empty()) return false;
    const std::vector<std::uint32_t> self = x.longs(w[0], check, XCB_ATOM_WINDOW);
    if (self.empty() || self[0] != w[0]) return false;  // left over from one that has gone
    const xcb_atom_t request = x.atom("_NET_REQUEST_FRAME_EXTENTS");
    const std::vector<std::uint32_t> supported =
        x.longs(root, x.atom("_NET_SUPPORTED"), XCB_ATOM_ATOM);
    return std::find(supported.begin(), supported.end(), request) != supported.end();
}

/// The frame the window manager puts round window w; all 0 when it does not
/// say within framewait.
void askframe(const xconnection& x, xcb_window_t root, xcb_window_t w, monitor& m) {
    if (!w || !tellsframes(x, root)) return;
    const xcb_atom_t extents = x.atom("_NET_FRAME_EXTENTS");
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = x.atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(x.get(), 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(x.get());
    const auto until = std::chrono::steady_clock::now() + framewait;
    for (;;) {
        const std::vector<std::uint32_t> f = x.longs(w, extents, XCB_ATOM_CARDINAL);
        if (f.size() >= 4) {
            // left, right, top, bottom; held below a display's size against nonsense
            const auto px = [](std::uint32_t v) { return static_cast<int>(std::min(v, 4096u)); };
            m.frame = {px(f[0]), px(f[1]), px(f[2]), px(f[3])};
            return;
        }
        if (std::chrono::steady_clock::now() >= until) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

/// The usable part of display bounds b: _NET_WORKAREA of the current desktop
/// where it overlaps the display (the work area spans all displays), else b.
SDL_Rect usablearea(const xconnection& x, xcb_window_t root, const SDL_Rect& b) {
    const std::vector<std::uint32_t> areas =
        x.longs(root, x.atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL);
    const std::vector<std::uint32_t> current =
        x.longs(root, x.atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
    std::size_t d = current.empty() ? 0 : current[0];
    if (4 * d + 4 > areas.size()) d = 0;
    if (areas.size() < 4) return b;
    // Clipped to the display in 64 bits: the values are the window manager's.
    const std::int64_t ax = areas[4 * d], ay = areas[4 * d + 1];
    const std::int64_t x0 = std::max<std::int64_t>(ax, b.x), y0 = std::max<std::int64_t>(ay, b.y);
    const std::int64_t x1 = std::min<std::int64_t>(ax + areas[4 * d + 2], std::int64_t{b.x} + b.w);
    const std::int64_t y1 = std::min<std::int64_t>(ay + areas[4 * d + 3], std::int64_t{b.y} + b.h);
    if (x0 >= x1 || y0 >= y1) return b;
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}

}  // namespace

monitor displayof(SDL_Window* w) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return plaindisplay(w);
    monitor m;
    SDL_Rect b = displaybounds(w);
    m.usable = {b.x, b.y, b.w, b.h};
    const xconnection x;
    const xcb_window_t root = x.ok() ? x.root() : 0;
    if (!root) return m;

    const std::vector<std::uint8_t> resources =
        x.property(root, x.atom("RESOURCE_MANAGER"), XCB_ATOM_STRING);
    const double s = xftscale(
        std::string_view(reinterpret_cast<const char*>(resources.data()), resources.size()));
    if (s > 0) m.scale = s;

    const SDL_Rect u = usablearea(x, root, b);
    m.usable = {u.x, u.y, u.w, u.h};

    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11) {
        askframe(x, root, static_cast<xcb_window_t>(info.info.x11.window), m);
    }
    return m;
}
