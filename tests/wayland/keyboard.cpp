// keyboard: a virtual keyboard for Wayland tests, through the compositor's
// virtual-keyboard protocol (sway offers it; its headless seat has no keyboard
// of its own), with the standard keymap (evdev rules, pc105, us), so that a key
// code is the key at that place on a real keyboard. wtype does not serve: it
// numbers the keys of a keymap of its own in the order it uses them.
// Reads commands from standard input, one a line, until its end:
//   down CODE / up CODE   the key with that Linux input event code (KEY_ESC 1)
// Each is sent at once; "ok" is printed when the compositor has it. The
// protocol's two interfaces are declared here from its published messages.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

extern const wl_interface vkeyboard_interface;

namespace {

const wl_interface* nulltypes[] = {nullptr, nullptr, nullptr, nullptr};
const wl_interface* createtypes[] = {&wl_seat_interface, &vkeyboard_interface};
const wl_message managerrequests[] = {
    {"create_virtual_keyboard", "on", createtypes},
};
const wl_interface manager_interface = {
    "zwp_virtual_keyboard_manager_v1", 1, 1, managerrequests, 0, nullptr};
const wl_message keyboardrequests[] = {
    {"keymap", "uhu", nulltypes},
    {"key", "uuu", nulltypes},
    {"modifiers", "uuuu", nulltypes},
    {"destroy", "", nulltypes},
};
enum : std::uint32_t { keymap = 0, key = 1, destroy = 3 };

wl_proxy* manager = nullptr;
wl_seat* seat = nullptr;

void global(void*, wl_registry* r, std::uint32_t name, const char* iface, std::uint32_t) {
    if (std::strcmp(iface, manager_interface.name) == 0) {
        manager = static_cast<wl_proxy*>(wl_registry_bind(r, name, &manager_interface, 1));
    } else if (std::strcmp(iface, wl_seat_interface.name) == 0 && !seat) {
        seat = static_cast<wl_seat*>(wl_registry_bind(r, name, &wl_seat_interface, 1));
    }
}
void globalremove(void*, wl_registry*, std::uint32_t) {}

std::uint32_t now() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

/// The standard keymap as text, in a memory file for the compositor; -1 and
/// a message on failure.
int keymapfile(std::uint32_t& size) {
    xkb_context* ctx = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    xkb_keymap* km =
        ctx ? xkb_keymap_new_from_names(ctx, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    char* text = km ? xkb_keymap_get_as_string(km, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    int fd = -1;
    if (text) {
        size = static_cast<std::uint32_t>(std::strlen(text) + 1);
        fd = memfd_create("keymap", MFD_CLOEXEC);
        if (fd >= 0 && write(fd, text, size) != static_cast<ssize_t>(size)) {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0) std::fprintf(stderr, "keyboard: cannot make the keymap\n");
    std::free(text);
    if (km) xkb_keymap_unref(km);
    if (ctx) xkb_context_unref(ctx);
    return fd;
}

}  // namespace

const wl_interface vkeyboard_interface = {"zwp_virtual_keyboard_v1", 1, 4,
                                          keyboardrequests,          0, nullptr};

int main() {
    wl_display* d = wl_display_connect(nullptr);
    if (!d) {
        std::fprintf(stderr, "keyboard: no Wayland compositor\n");
        return 1;
    }
    const wl_registry_listener listener = {global, globalremove};
    wl_registry* reg = wl_display_get_registry(d);
    wl_registry_add_listener(reg, &listener, nullptr);
    wl_display_roundtrip(d);
    if (!manager || !seat) {
        std::fprintf(stderr, "keyboard: the compositor offers no virtual keyboard\n");
        return 2;
    }
    std::uint32_t size = 0;
    const int fd = keymapfile(size);
    if (fd < 0) return 1;
    wl_proxy* k = wl_proxy_marshal_flags(manager, 0, &vkeyboard_interface, 1, 0, seat, nullptr);
    wl_proxy_marshal_flags(k, keymap, nullptr, 1, 0, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, size);
    wl_display_roundtrip(d);
    close(fd);
    std::cout << "ok" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream in(line);
        std::string what;
        std::uint32_t code = 0;
        if (!(in >> what >> code) || (what != "down" && what != "up")) {
            std::fprintf(stderr, "keyboard: unknown command %s\n", line.c_str());
            continue;
        }
        wl_proxy_marshal_flags(
            k, key, nullptr, 1, 0, now(), code,
            what == "down" ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
        if (wl_display_roundtrip(d) < 0) return 1;
        std::cout << "ok" << std::endl;
    }
    wl_proxy_marshal_flags(k, destroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    wl_display_roundtrip(d);
    wl_display_disconnect(d);
    return 0;
}
