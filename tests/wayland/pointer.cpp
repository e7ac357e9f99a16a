// pointer: a virtual pointer for Wayland tests, through wlroots' virtual-pointer
// protocol (sway offers it; its headless seat has no pointer of its own).
// Reads commands from standard input, one a line, until its end:
//   at X Y W H   the pointer to (X, Y) of a W x H layout (the compositor's px)
//   down / up    the left button pressed / released
// Each is sent at once; "ok" is printed when the compositor has it. The
// protocol's two interfaces are declared here from its published messages.
#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

extern const wl_interface vpointer_interface;

namespace {

const wl_interface* nulltypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_interface* createtypes[] = {&wl_seat_interface, &vpointer_interface};
const wl_message managerrequests[] = {
    {"create_virtual_pointer", "?on", createtypes},
    {"destroy", "", nulltypes},
};
const wl_interface manager_interface = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, managerrequests, 0, nullptr};
const wl_message pointerrequests[] = {
    {"motion", "uff", nulltypes},   {"motion_absolute", "uuuuu", nulltypes},
    {"button", "uuu", nulltypes},   {"axis", "uuf", nulltypes},
    {"frame", "", nulltypes},       {"axis_source", "u", nulltypes},
    {"axis_stop", "uu", nulltypes}, {"axis_discrete", "uufi", nulltypes},
    {"destroy", "", nulltypes},
};
enum : std::uint32_t { absolute = 1, button = 2, frame = 4, destroy = 8 };
constexpr std::uint32_t btnleft = 0x110;  // BTN_LEFT

wl_proxy* manager = nullptr;

void global(void*, wl_registry* r, std::uint32_t name, const char* iface, std::uint32_t) {
    if (std::strcmp(iface, manager_interface.name) == 0) {
        manager = static_cast<wl_proxy*>(wl_registry_bind(r, name, &manager_interface, 1));
    }
}
void globalremove(void*, wl_registry*, std::uint32_t) {}

std::uint32_t now() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

const wl_interface vpointer_interface = {"zwlr_virtual_pointer_v1", 1, 9,
                                         pointerrequests,           0, nullptr};

int main() {
    wl_display* d = wl_display_connect(nullptr);
    if (!d) {
        std::fprintf(stderr, "pointer: no Wayland compositor\n");
        return 1;
    }
    const wl_registry_listener listener = {global, globalremove};
    wl_registry* reg = wl_display_get_registry(d);
    wl_registry_add_listener(reg, &listener, nullptr);
    wl_display_roundtrip(d);
    if (!manager) {
        std::fprintf(stderr, "pointer: the compositor offers no virtual pointer\n");
        return 2;
    }
    // On the compositor's default seat.
    wl_proxy* p = wl_proxy_marshal_flags(manager, 0, &vpointer_interface, 1, 0, nullptr, nullptr);
    wl_display_roundtrip(d);
    std::cout << "ok" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream in(line);
        std::string what;
        in >> what;
        if (what == "at") {
            std::uint32_t x = 0, y = 0, w = 0, h = 0;
            in >> x >> y >> w >> h;
            wl_proxy_marshal_flags(p, absolute, nullptr, 1, 0, now(), x, y, w, h);
        } else if (what == "down" || what == "up") {
            wl_proxy_marshal_flags(p, button, nullptr, 1, 0, now(), btnleft,
                                   what == "down" ? 1u : 0u);
        } else {
            std::fprintf(stderr, "pointer: unknown command %s\n", line.c_str());
            continue;
        }
        wl_proxy_marshal_flags(p, frame, nullptr, 1, 0);
        if (wl_display_roundtrip(d) < 0) return 1;
        std::cout << "ok" << std::endl;
    }
    wl_proxy_marshal_flags(p, destroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    wl_display_roundtrip(d);
    wl_display_disconnect(d);
    return 0;
}
