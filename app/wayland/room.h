// Driftwell's window as a Wayland client of its own: an xdg-shell toplevel
// with a frame the compositor draws (xdg-decoration), shown in shared-memory
// buffers of the window's size times the output's scale, fullscreen on F11 or
// Alt+Enter; and, as the platform's devices, the seat's keyboard and pointer
// and a steady clock.
// What draws in it is wayland/shmcanvas.h.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/devices.h"
#include "platform/input.h"
#include "view/region.h"
#include "view/viewport.h"
#include "wayland/client.h"

struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;

class room final : public devices {
public:
    /// A buffer of pixels the compositor reads: XRGB, w x h px, `stride` px a row.
    struct buffer {
        wl_buffer* wl = nullptr;
        std::uint32_t* px = nullptr;
        int w = 0, h = 0, stride = 0;
        std::size_t bytes = 0;
        bool busy = false;  ///< attached, and not yet released by the compositor
        /// What of the picture this buffer has not shown yet, world px; all of
        /// it when `whole`.
        std::vector<region> owed;
        bool whole = true;
    };

    /// Opens the window, w x h surface px (the compositor's logical px), with
    /// `title` and app id `appid`, and waits for the compositor's first
    /// configure. nullptr, with `why`, where that fails.
    static std::unique_ptr<room> open(std::unique_ptr<client> c, const char* title,
                                      const char* appid, int w, int h, std::string& why);
    ~room() override;
    room(const room&) = delete;
    room& operator=(const room&) = delete;

    /// The window's size in buffer px: its surface size times its scale.
    int width() const { return w_ * scale_; }
    int height() const { return h_ * scale_; }
    int scale() const { return scale_; }
    /// Where the world's area sits in the buffer (letterboxed when the
    /// compositor gave the window another shape than asked).
    const viewport& view() const { return view_; }

    /// A buffer of the window's present size that the compositor is not
    /// reading, after taking in the events pending; nullptr when both it holds
    /// are in use. A buffer newly made, or remade at a new size,
    /// owes the whole picture.
    buffer* freebuffer();
    /// Every buffer owes world region r too.
    void owe(region r);
    /// Shows b, whose window px `damage` changed, and holds it until the
    /// compositor releases it. Never waits for the compositor.
    void show(buffer& b, const std::vector<region>& damage);

    bool keydown(int vk) override;
    bool mousedown(int button) override;
    int mousex() override;
    int mousey() override;
    std::uint32_t millisecs() override;
    void delay(int ms) override;

    /// Takes in what the compositor has sent, without waiting; false once the
    /// connection is lost.
    bool pump();

private:
    explicit room(std::unique_ptr<client> c, int w, int h);
    bool makebuffer(buffer& b);
    void dropbuffer(buffer& b);
    /// The size or scale changed: the map and the buffers follow.
    void resized();
    /// Pointer px (surface px, fractional) into world px through the view.
    void pointerat(double sx, double sy);
    void checkscale();
    void poll();
    /// A key pressed or released, by its virtual-key code.
    void keyed(int vk, bool down);

    // The listeners, as plain functions for the C protocol code.
    static void configure(void* data, xdg_surface* s, std::uint32_t serial);
    static void toplevelconfigure(void* data, xdg_toplevel* t, std::int32_t w, std::int32_t h,
                                  wl_array* states);
    static void seatcaps(void* data, wl_seat* s, std::uint32_t caps);

    std::unique_ptr<client> c_;
    wl_surface* surface_ = nullptr;
    xdg_surface* xdgsurface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    zxdg_toplevel_decoration_v1* decoration_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;

    const int askw_, askh_;      ///< the size asked for, surface px
    int w_, h_;                  ///< the size given, surface px
    int pendw_ = 0, pendh_ = 0;  ///< from the last toplevel configure; 0: ours to choose
    int scale_ = 1;
    std::vector<wl_output*> on_;  ///< the outputs the window is shown on
    bool configured_ = false;
    bool fullscreen_ = false;  ///< as the compositor's last configure says
    viewport view_;
    std::vector<buffer> buffers_;

    input in_;
    double sx_ = 0, sy_ = 0;  ///< the pointer, surface px
    bool broken_ = false;     ///< the connection is lost
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastpump_{};
    static constexpr int checkevery = 16;  ///< queries between two looks at the clock
    int unchecked_ = 0;
};
