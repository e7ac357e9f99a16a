/*
 * Gathers the signs in two batches of questions: which extensions the server has, then, only where
 * GLX is among them, its vendor names. ask() sends without waiting and present() collects, so a
 * batch shares one round trip. A missing reply counts as no, or leaves the vendors empty; only an
 * unusable display name or a failed connection gives nothing.
 */
#include "sdl/xserver.h"

#include <xcb/glx.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint32_t glxvendornames = 0x20F6;  ///< GLX_VENDOR_NAMES_EXT

/// The answer to an extension query sent earlier.
bool present(xcb_connection_t* c, xcb_query_extension_cookie_t asked) {
    xcb_query_extension_reply_t* r = xcb_query_extension_reply(c, asked, nullptr);
    const bool yes = r && r->present;
    std::free(r);
    return yes;
}

xcb_query_extension_cookie_t ask(xcb_connection_t* c, const char* name) {
    return xcb_query_extension(c, static_cast<std::uint16_t>(std::strlen(name)), name);
}

}  // namespace

std::optional<glsigns> xsigns(const std::string& display) {
    glsigns s;
    const char* name = display.c_str();
    char* host = nullptr;
    int number = 0, screen = 0;
    if (display.empty() || !xcb_parse_display(name, &host, &number, &screen)) return std::nullopt;
    // ":0" and "unix:0" count as local, "localhost:10.0" does not, since it goes over TCP.
    s.local = !host || !*host || std::strcmp(host, "unix") == 0;
    std::free(host);

    xcb_connection_t* c = xcb_connect(name, &screen);
    if (xcb_connection_has_error(c)) {
        // xcb_connect returns a connection object even when it fails, so it is released here too.
        xcb_disconnect(c);
        return std::nullopt;
    }
    // Each question goes out with the others of its round trip.
    const auto glx = ask(c, "GLX"), dri3 = ask(c, "DRI3"), dri2 = ask(c, "DRI2");
    const bool hasglx = present(c, glx);
    s.dri3 = present(c, dri3);
    s.dri2 = present(c, dri2);
    if (hasglx) {
        const auto version = xcb_glx_query_version(c, 1, 4);
        const auto vendors =
            xcb_glx_query_server_string(c, static_cast<std::uint32_t>(screen), glxvendornames);
        std::free(xcb_glx_query_version_reply(c, version, nullptr));
        if (xcb_glx_query_server_string_reply_t* r =
                xcb_glx_query_server_string_reply(c, vendors, nullptr)) {
            const char* text = xcb_glx_query_server_string_string(r);
            const int n = xcb_glx_query_server_string_string_length(r);
            // Stops at a NUL within the counted bytes: "mesa" sent as 5 bytes is stored as 4
            // characters.
            s.vendors.assign(text, strnlen(text, n > 0 ? static_cast<std::size_t>(n) : 0));
            std::free(r);
        }
    }
    xcb_disconnect(c);
    return s;
}
