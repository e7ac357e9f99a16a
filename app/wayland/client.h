// The connection to the Wayland compositor and the globals Driftwell's window
// needs from it: the compositor, shared memory, the shell (xdg-shell), frames
// drawn by the compositor (xdg-decoration), the seat and the outputs with
// their scales.
#pragma once

#include <wayland-client.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class client;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;

struct output {
    wl_output* wl = nullptr;
    std::uint32_t name = 0;  ///< the global's name
    int scale = 1;           ///< buffer px per surface px the compositor asks for
    client* owner = nullptr;
};

class client {
public:
    /// Connects to the compositor WAYLAND_DISPLAY names (wayland-0 when unset)
    /// and learns its globals and the outputs' scales (two round trips).
    /// nullptr, with `why`, when none answers.
    static std::unique_ptr<client> connect(std::string& why);
    ~client();
    client(const client&) = delete;
    client& operator=(const client&) = delete;

    /// Whether it has all a window needs, frames drawn by the compositor
    /// included; else why not, in `why`.
    bool serverframes(std::string& why) const;

    wl_display* display() const { return display_; }
    wl_compositor* compositor() const { return compositor_; }
    wl_shm* shm() const { return shm_; }
    xdg_wm_base* shell() const { return shell_; }
    zxdg_decoration_manager_v1* decorations() const { return decorations_; }
    wl_seat* seat() const { return seat_; }
    const std::vector<output>& outputs() const { return outputs_; }
    /// The scale of output o; 1 for one not known.
    int scaleof(const wl_output* o) const;
    /// The largest scale of any output: a window's before it is shown on one.
    int largestscale() const;
    /// Called when an output has told all that changed of it (its scale, say).
    std::function<void()> outputchanged;

private:
    client() = default;
    static void global(void* data, wl_registry* r, std::uint32_t name, const char* iface,
                       std::uint32_t version);
    static void globalremove(void* data, wl_registry* r, std::uint32_t name);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* shell_ = nullptr;
    zxdg_decoration_manager_v1* decorations_ = nullptr;
    wl_seat* seat_ = nullptr;
    std::vector<output> outputs_;
};
