#include "wayland/room.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include "view/pointer.h"
#include "wayland/keys.h"
#include "wayland/xdg-decoration-unstable-v1.h"
#include "wayland/xdg-shell.h"

namespace {

/// A listener's event Driftwell has no use for.
template <class... A>
void ignore(void*, A...) {}

room* self(void* data) {
    return static_cast<room*>(data);
}

}  // namespace

std::unique_ptr<room> room::open(std::unique_ptr<client> c, const char* title, const char* appid,
                                 int w, int h, std::string& why) {
    if (!c->serverframes(why)) return nullptr;
    std::unique_ptr<room> r(new room(std::move(c), w, h));
    client& cl = *r->c_;
    r->surface_ = wl_compositor_create_surface(cl.compositor());
    static const wl_surface_listener surfacelistener = {
        .enter =
            [](void* data, wl_surface*, wl_output* o) {
                self(data)->on_.push_back(o);
                self(data)->checkscale();
            },
        .leave =
            [](void* data, wl_surface*, wl_output* o) {
                auto& on = self(data)->on_;
                on.erase(std::remove(on.begin(), on.end(), o), on.end());
                self(data)->checkscale();
            },
    };
    wl_surface_add_listener(r->surface_, &surfacelistener, r.get());
    // An output's scale may change while the window is on it.
    cl.outputchanged = [rp = r.get()] { rp->checkscale(); };
    r->xdgsurface_ = xdg_wm_base_get_xdg_surface(cl.shell(), r->surface_);
    static const xdg_surface_listener xdgsurfacelistener = {.configure = configure};
    xdg_surface_add_listener(r->xdgsurface_, &xdgsurfacelistener, r.get());
    r->toplevel_ = xdg_surface_get_toplevel(r->xdgsurface_);
    static const xdg_toplevel_listener toplevellistener = {
        .configure = toplevelconfigure,
        // The close box does nothing: only Escape ends Driftwell.
        .close = ignore<xdg_toplevel*>,
        .configure_bounds = ignore<xdg_toplevel*, std::int32_t, std::int32_t>,
        .wm_capabilities = ignore<xdg_toplevel*, wl_array*>,
    };
    xdg_toplevel_add_listener(r->toplevel_, &toplevellistener, r.get());
    xdg_toplevel_set_title(r->toplevel_, title);
    xdg_toplevel_set_app_id(r->toplevel_, appid);
    // A fixed size: the user does not resize it. A tiling compositor gives it
    // its tile all the same, and the picture is letterboxed into that.
    xdg_toplevel_set_min_size(r->toplevel_, w, h);
    xdg_toplevel_set_max_size(r->toplevel_, w, h);
    r->decoration_ =
        zxdg_decoration_manager_v1_get_toplevel_decoration(cl.decorations(), r->toplevel_);
    zxdg_toplevel_decoration_v1_set_mode(r->decoration_,
                                         ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    if (cl.seat()) {
        static const wl_seat_listener seatlistener = {
            .capabilities = seatcaps,
            .name = ignore<wl_seat*, const char*>,
        };
        wl_seat_add_listener(cl.seat(), &seatlistener, r.get());
    }
    // The first commit, with no buffer, asks the compositor for the window's
    // first configure, which must be answered before anything is shown.
    wl_surface_commit(r->surface_);
    while (!r->configured_) {
        if (wl_display_dispatch(cl.display()) < 0) {
            why = "the Wayland compositor broke the connection before showing the window";
            return nullptr;
        }
    }
    return r;
}

room::room(std::unique_ptr<client> c, int w, int h)
    : c_(std::move(c)),
      askw_(w),
      askh_(h),
      w_(w),
      h_(h),
      scale_(c_->largestscale()),
      view_(w * scale_, h * scale_) {}

room::~room() {
    c_->outputchanged = nullptr;
    for (buffer& b : buffers_) dropbuffer(b);
    if (pointer_) wl_pointer_destroy(pointer_);
    if (keyboard_) wl_keyboard_destroy(keyboard_);
    if (decoration_) zxdg_toplevel_decoration_v1_destroy(decoration_);
    if (toplevel_) xdg_toplevel_destroy(toplevel_);
    if (xdgsurface_) xdg_surface_destroy(xdgsurface_);
    if (surface_) wl_surface_destroy(surface_);
    wl_display_flush(c_->display());
}

void room::toplevelconfigure(void* data, xdg_toplevel*, std::int32_t w, std::int32_t h,
                             wl_array* states) {
    room& r = *self(data);
    r.pendw_ = std::max(0, static_cast<int>(w));
    r.pendh_ = std::max(0, static_cast<int>(h));
    r.fullscreen_ = false;
    const auto* s = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof *s; ++i) {
        r.fullscreen_ = r.fullscreen_ || s[i] == XDG_TOPLEVEL_STATE_FULLSCREEN;
    }
}

void room::keyed(int vk, bool down) {
    // F11, or Enter with Alt held, asks for fullscreen on the window's output,
    // or back to the window; the compositor's configure then gives the size,
    // which the picture fits, letterboxed. A press only: Wayland sends no
    // repeats (clients make their own), and a key already down is not pressed.
    constexpr int f11 = 122, enter = 13, alt = 18;
    if (down && !in_.keydown(vk) && (vk == f11 || (vk == enter && in_.keydown(alt)))) {
        if (fullscreen_) {
            xdg_toplevel_unset_fullscreen(toplevel_);
        } else {
            xdg_toplevel_set_fullscreen(toplevel_, nullptr);
        }
    }
    in_.key(vk, down, false);
}

void room::configure(void* data, xdg_surface* s, std::uint32_t serial) {
    room& r = *self(data);
    xdg_surface_ack_configure(s, serial);
    r.configured_ = true;
    // 0 leaves the size to the window: the size asked. Any other (a tile, a
    // maximised window) is taken, and the picture fits into it.
    const int w = r.pendw_ > 0 ? r.pendw_ : r.askw_;
    const int h = r.pendh_ > 0 ? r.pendh_ : r.askh_;
    if (w != r.w_ || h != r.h_) {
        r.w_ = w;
        r.h_ = h;
        r.resized();
    }
}

void room::checkscale() {
    // Sharp on the densest output the window is on; before it is on any, on
    // the densest there is.
    int s = 1;
    for (const wl_output* o : on_) s = std::max(s, c_->scaleof(o));
    if (on_.empty()) s = c_->largestscale();
    if (s != scale_) {
        scale_ = s;
        resized();
    }
}

void room::resized() {
    view_ = viewport(width(), height());
    pointerat(sx_, sy_);
}

void room::seatcaps(void* data, wl_seat* s, std::uint32_t caps) {
    room& r = *self(data);
    const bool pointer = caps & WL_SEAT_CAPABILITY_POINTER;
    const bool keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
    if (pointer && !r.pointer_) {
        static const wl_pointer_listener pointerlistener = {
            .enter =
                [](void* d, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
                    self(d)->pointerat(wl_fixed_to_double(x), wl_fixed_to_double(y));
                },
            // With no button held the position keeps its last value.
            .leave = ignore<wl_pointer*, std::uint32_t, wl_surface*>,
            // While a button is held the compositor keeps sending motion from
            // outside the window (an implicit grab), as a captured mouse.
            .motion =
                [](void* d, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
                    self(d)->pointerat(wl_fixed_to_double(x), wl_fixed_to_double(y));
                },
            .button =
                [](void* d, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t b,
                   std::uint32_t state) {
                    self(d)->in_.button(buttonofevdev(b), state == WL_POINTER_BUTTON_STATE_PRESSED);
                },
            .axis = ignore<wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t>,
            .frame = ignore<wl_pointer*>,
            .axis_source = ignore<wl_pointer*, std::uint32_t>,
            .axis_stop = ignore<wl_pointer*, std::uint32_t, std::uint32_t>,
            .axis_discrete = ignore<wl_pointer*, std::uint32_t, std::int32_t>,
            .axis_value120 = ignore<wl_pointer*, std::uint32_t, std::int32_t>,
        };
        r.pointer_ = wl_seat_get_pointer(s);
        wl_pointer_add_listener(r.pointer_, &pointerlistener, &r);
    } else if (!pointer && r.pointer_) {
        wl_pointer_destroy(r.pointer_);
        r.pointer_ = nullptr;
    }
    if (keyboard && !r.keyboard_) {
        static const wl_keyboard_listener keyboardlistener = {
            // Keys are read by position; the layout's keymap is not needed.
            .keymap = [](void*, wl_keyboard*, std::uint32_t, std::int32_t fd,
                         std::uint32_t) { close(fd); },
            // Gaining or losing the focus releases every key and button, as
            // the SDL window does; keys already held on entering count as up.
            .enter = [](void* d, wl_keyboard*, std::uint32_t, wl_surface*,
                        wl_array*) { self(d)->in_.focus(); },
            .leave = [](void* d, wl_keyboard*, std::uint32_t,
                        wl_surface*) { self(d)->in_.focus(); },
            .key =
                [](void* d, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                   std::uint32_t state) {
                    if (const int vk = vkeyofevdev(key)) {
                        self(d)->keyed(vk, state == WL_KEYBOARD_KEY_STATE_PRESSED);
                    }
                },
            .modifiers = ignore<wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
                                std::uint32_t, std::uint32_t>,
            // The compositor repeats nothing itself: a held key stays down.
            .repeat_info = ignore<wl_keyboard*, std::int32_t, std::int32_t>,
        };
        r.keyboard_ = wl_seat_get_keyboard(s);
        wl_keyboard_add_listener(r.keyboard_, &keyboardlistener, &r);
    } else if (!keyboard && r.keyboard_) {
        wl_keyboard_destroy(r.keyboard_);
        r.keyboard_ = nullptr;
        r.in_.focus();
    }
}

void room::pointerat(double sx, double sy) {
    sx_ = sx;
    sy_ = sy;
    // Surface px to buffer px, the window px the view maps back.
    const int wx = static_cast<int>(std::floor(sx * scale_));
    const int wy = static_cast<int>(std::floor(sy * scale_));
    in_.motion(worldx(view_, wx), worldy(view_, wy));
}

bool room::makebuffer(buffer& b) {
    b.w = width();
    b.h = height();
    b.stride = b.w;
    b.bytes = static_cast<std::size_t>(b.stride) * b.h * 4;
    const int fd = memfd_create("driftwell-buffer", MFD_CLOEXEC);
    if (fd < 0) return false;
    if (ftruncate(fd, static_cast<off_t>(b.bytes)) != 0) {
        close(fd);
        return false;
    }
    void* map = mmap(nullptr, b.bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(c_->shm(), fd, static_cast<std::int32_t>(b.bytes));
    b.wl = wl_shm_pool_create_buffer(pool, 0, b.w, b.h, b.stride * 4, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    b.px = static_cast<std::uint32_t*>(map);
    b.busy = false;
    b.whole = true;
    b.owed.clear();
    static const wl_buffer_listener bufferlistener = {
        .release = [](void* d, wl_buffer*) { static_cast<buffer*>(d)->busy = false; },
    };
    wl_buffer_add_listener(b.wl, &bufferlistener, &b);
    return true;
}

void room::dropbuffer(buffer& b) {
    if (b.wl) wl_buffer_destroy(b.wl);
    if (b.px) munmap(b.px, b.bytes);
    b.wl = nullptr;
    b.px = nullptr;
}

room::buffer* room::freebuffer() {
    pump();
    if (!configured_ || broken_) return nullptr;
    // Two buffers: one the compositor shows, one to draw the next frame in
    // (12 MB each at 2048 x 1536). Its shared-memory buffers are read in
    // place, so one is held until the next replaces it. Buffers are told apart
    // by pointer in their release listener: the vector is given room for both
    // at once, so it never moves them.
    constexpr std::size_t most = 2;
    if (buffers_.capacity() < most) buffers_.reserve(most);
    for (buffer& b : buffers_) {
        if (b.busy) continue;
        if (b.w != width() || b.h != height()) {
            // A buffer of an old size: its pixels are of no more use.
            dropbuffer(b);
            if (!makebuffer(b)) return nullptr;
        }
        return &b;
    }
    if (buffers_.size() == most) return nullptr;
    buffers_.emplace_back();
    buffer& b = buffers_.back();
    if (!makebuffer(b)) {
        buffers_.pop_back();
        return nullptr;
    }
    return &b;
}

void room::owe(region r) {
    for (buffer& b : buffers_) {
        if (b.whole) continue;
        // Past a few dozen boxes one whole picture costs less to work out.
        if (b.owed.size() >= 64) {
            b.whole = true;
            b.owed.clear();
        } else {
            b.owed.push_back(r);
        }
    }
}

void room::show(buffer& b, const std::vector<region>& damage) {
    wl_surface_set_buffer_scale(surface_, scale_);
    wl_surface_attach(surface_, b.wl, 0, 0);
    for (const region& d : damage) {
        wl_surface_damage_buffer(surface_, d.x0, d.y0, d.width(), d.height());
    }
    wl_surface_commit(surface_);
    b.busy = true;
    // Sent now; a full socket (a compositor that stopped reading) is retried
    // at the next pump rather than waited for.
    wl_display_flush(c_->display());
}

bool room::keydown(int vk) {
    poll();
    // Without the compositor nobody can press Escape any more: the run ends
    // as though it had been.
    if (broken_) return vk == vk::escape;
    return in_.keydown(vk);
}

bool room::mousedown(int button) {
    poll();
    return in_.buttondown(button);
}

int room::mousex() {
    poll();
    return in_.x();
}

int room::mousey() {
    poll();
    return in_.y();
}

std::uint32_t room::millisecs() {
    unchecked_ = 0;  // the next query looks at the clock
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start_);
    return static_cast<std::uint32_t>(ms.count());
}

void room::delay(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

/// Takes in the compositor's events at most once a millisecond, and looks at
/// the clock for that only every `checkevery` queries: a frame at the particle
/// cap makes some three thousand (see sdl/window.cpp, which does the same).
void room::poll() {
    if (unchecked_ > 0) {
        --unchecked_;
        return;
    }
    unchecked_ = checkevery - 1;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastpump_ < std::chrono::milliseconds(1)) return;
    lastpump_ = now;
    pump();
}

bool room::pump() {
    if (broken_) return false;
    wl_display* d = c_->display();
    // libwayland's way to read without blocking: claim the read, see whether
    // the socket has anything, read it or give the claim back, then run the
    // listeners of all that was read.
    while (wl_display_prepare_read(d) != 0) {
        if (wl_display_dispatch_pending(d) < 0) {
            broken_ = true;
            std::fprintf(stderr, "driftwell: the Wayland compositor is gone; ending\n");
            return false;
        }
    }
    wl_display_flush(d);
    pollfd p{wl_display_get_fd(d), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
        if (wl_display_read_events(d) < 0) broken_ = true;
    } else {
        wl_display_cancel_read(d);
    }
    if (!broken_ && wl_display_dispatch_pending(d) < 0) broken_ = true;
    if (broken_) std::fprintf(stderr, "driftwell: the Wayland compositor is gone; ending\n");
    return !broken_;
}
