/*
 * Connects to the compositor, gathers the globals a window needs and answers what scale an output
 * has. connect() makes the client and runs two round trips: the registry's events reach global(),
 * which binds what it knows, and the bound outputs then report their scales through
 * outputlistener. Those listeners write straight into the entries of outputs_, so an entry must
 * keep its address as long as the client lives. Scale 0 marks an output that has gone, which
 * scaleof() and largestscale() pass over.
 */
#include "wayland/client.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "wayland/xdg-decoration-unstable-v1.h"
#include "wayland/xdg-shell.h"

namespace {

const xdg_wm_base_listener shelllistener = {
    // The compositor checks that the client still answers.
    [](void*, xdg_wm_base* s, std::uint32_t serial) { xdg_wm_base_pong(s, serial); },
};

const wl_output_listener outputlistener = {
    [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
       const char*, const char*, std::int32_t) {},                                      // geometry
    [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {},  // mode
    [](void* data, wl_output*) {                                                        // done
        // The test is needed because calling an empty std::function throws, and this event already
        // arrives during connect(), before a caller can have set one.
        const client* c = static_cast<output*>(data)->owner;
        if (c->outputchanged) c->outputchanged();
    },
    [](void* data, wl_output*, std::int32_t factor) {  // scale
        // At least 1, which leaves 0 to globalremove() as its mark for an output that is gone.
        static_cast<output*>(data)->scale = std::max(1, static_cast<int>(factor));
    },
    [](void*, wl_output*, const char*) {},  // name, from version 4
    [](void*, wl_output*, const char*) {},  // description, from version 4
};

template <class T>
T* bind(wl_registry* r, std::uint32_t name, const wl_interface* iface, std::uint32_t have,
        std::uint32_t want) {
    // Binding above the offered version is a protocol error, and binding above the wanted one
    // could bring events the listeners have no entry for. An output offered at 4 and wanted at 2
    // is bound at 2.
    return static_cast<T*>(wl_registry_bind(r, name, iface, std::min(have, want)));
}

}  // namespace

std::unique_ptr<client> client::connect(std::string& why) {
    // The constructor is private, so make_unique cannot reach it. On the early returns below the
    // destructor runs on a half-filled client, hence its null tests.
    std::unique_ptr<client> c(new client);
    c->display_ = wl_display_connect(nullptr);
    if (!c->display_) {
        why = std::string("cannot connect to the Wayland compositor: ") + std::strerror(errno);
        return nullptr;
    }
    // Static, as libwayland keeps the pointer to a listener and does not copy it.
    static const wl_registry_listener registrylistener = {global, globalremove};
    c->registry_ = wl_display_get_registry(c->display_);
    wl_registry_add_listener(c->registry_, &registrylistener, c.get());
    // The outputs are told apart by pointer into outputs_, which must not move
    // once their listeners hold them.
    c->outputs_.reserve(16);
    // The globals, then what the outputs say of themselves.
    if (wl_display_roundtrip(c->display_) < 0 || wl_display_roundtrip(c->display_) < 0) {
        why = "the Wayland compositor broke the connection";
        return nullptr;
    }
    return c;
}

void client::global(void* data, wl_registry* r, std::uint32_t name, const char* iface,
                    std::uint32_t version) {
    auto* c = static_cast<client*>(data);
    const std::string_view i = iface;
    if (i == wl_compositor_interface.name) {
        // 4: damage given in buffer px.
        if (version >= 4)
            c->compositor_ = bind<wl_compositor>(r, name, &wl_compositor_interface, version, 4);
    } else if (i == wl_shm_interface.name) {
        c->shm_ = bind<wl_shm>(r, name, &wl_shm_interface, version, 1);
    } else if (i == xdg_wm_base_interface.name) {
        c->shell_ = bind<xdg_wm_base>(r, name, &xdg_wm_base_interface, version, 2);
        xdg_wm_base_add_listener(c->shell_, &shelllistener, nullptr);
    } else if (i == zxdg_decoration_manager_v1_interface.name) {
        c->decorations_ = bind<zxdg_decoration_manager_v1>(
            r, name, &zxdg_decoration_manager_v1_interface, version, 1);
    } else if (i == wl_seat_interface.name && !c->seat_) {
        // The first seat offered is taken and later ones are left unbound.
        c->seat_ = bind<wl_seat>(r, name, &wl_seat_interface, version, 5);
    } else if (i == wl_output_interface.name && version >= 2 &&
               c->outputs_.size() < c->outputs_.capacity()) {
        // The capacity test above keeps push_back from reallocating, which would leave earlier
        // listeners with dangling pointers. An output past the capacity is not bound, and
        // scaleof() gives 1 for it.
        c->outputs_.push_back(
            {bind<wl_output>(r, name, &wl_output_interface, version, 2), name, 1, c});
        wl_output_add_listener(c->outputs_.back().wl, &outputlistener, &c->outputs_.back());
    }
}

void client::globalremove(void* data, wl_registry*, std::uint32_t name) {
    // An output unplugged: its scale no longer counts. (Its wl_output is left
    // to the connection's end; version 2 has no request to release it.)
    auto* c = static_cast<client*>(data);
    // The entry stays in place, since erasing it would shift the later ones under their listeners.
    // The name of some other kind of global matches none here.
    for (output& o : c->outputs_) {
        if (o.name == name) o.scale = 0;
    }
}

client::~client() {
    if (seat_) {
        // The release request came with version 5 of the seat; one bound lower can only be
        // destroyed on the client's side.
        if (wl_seat_get_version(seat_) >= WL_SEAT_RELEASE_SINCE_VERSION) {
            wl_seat_release(seat_);
        } else {
            wl_seat_destroy(seat_);
        }
    }
    if (decorations_) zxdg_decoration_manager_v1_destroy(decorations_);
    if (shell_) xdg_wm_base_destroy(shell_);
    if (shm_) wl_shm_destroy(shm_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (registry_) wl_registry_destroy(registry_);
    // Last, because the objects above belong to this connection.
    if (display_) wl_display_disconnect(display_);
}

bool client::serverframes(std::string& why) const {
    // The first one missing in this order is named. A compositor below version 4 was never bound
    // by global(), so it counts as missing; a seat is not required.
    const char* missing = !compositor_    ? "wl_compositor version 4"
                          : !shm_         ? "wl_shm"
                          : !shell_       ? "xdg_wm_base"
                          : !decorations_ ? "zxdg_decoration_manager_v1"
                                          : nullptr;
    if (missing) why = std::string("the Wayland compositor offers no ") + missing;
    return !missing;
}

int client::scaleof(const wl_output* o) const {
    for (const output& k : outputs_) {
        if (k.wl == o && k.scale > 0) return k.scale;
    }
    return 1;
}

int client::largestscale() const {
    // Starting from 1 gives a usable scale with no outputs at all; outputs at 1 and 2 give 2.
    int s = 1;
    for (const output& k : outputs_) s = std::max(s, k.scale);
    return s;
}
