#include <SDL.h>

#include <cstring>
#include <optional>
#include <string>

#include "renderer/renderer.h"
#include "sdl/identity.h"
#include "sdl/sdl.h"
#include "sdl/software.h"
#include "sdl/surface.h"
#include "sdl/window.h"
#if DRIFTWELL_XSIGNS
#include "sdl/xserver.h"
#endif

namespace {

/// OpenGL's name for the renderer that the current context draws with; empty
/// when SDL's renderer is not an OpenGL one.
std::string glrenderer(SDL_Renderer* ren) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(ren, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
        return {};
    }
    using getstring = const unsigned char* (*)(unsigned);
    constexpr unsigned name = 0x1F01;  // GL_RENDERER
    const auto get = reinterpret_cast<getstring>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* s = get ? get(name) : nullptr;
    return s ? reinterpret_cast<const char*>(s) : "";
}

std::string rendername(SDL_Renderer* ren) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(ren, &info) == 0 ? info.name : "?";
}

/// SDL's renderer for the window: OpenGL preferred, any other if it fails,
/// never synchronised with the vertical blank. `accelerated` leaves out SDL's
/// software renderer.
SDL_Renderer* makerenderer(SDL_Window* win, bool accelerated) {
    // Naming a driver turns SDL's batching off unless asked for.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    return SDL_CreateRenderer(win, -1, accelerated ? SDL_RENDERER_ACCELERATED : 0);
}

/// Hands the drawing in wnd to the CPU canvas through the window's surface;
/// false with out.why set when SDL gives no surface.
bool drawoncanvas(window& wnd, int w, int h, const std::string& reason, opened& out) {
    std::string error;
    auto s = surfacescreen(wnd.sdlwindow(), w, h, error);
    if (!s) {
        out.why = error;
        return false;
    }
    out.why = "CPU canvas (" + s->describe() + "), " + reason;
    out.drawing = backend::canvas;
    // Only what changed is shown each frame; an exposed window shows it all.
    surface* shown = s.get();
    wnd.whenexposed([shown] { shown->redrawall(); });
    out.scr = std::move(s);
    return true;
}

/// Hands the drawing to SDL's renderer `ren` (taken over), which draws in its
/// window; false with out.why set when it cannot draw.
bool drawonrenderer(SDL_Renderer* ren, int w, int h, const std::string& reason, opened& out) {
    std::string error;
    const std::string gl = glrenderer(ren);
    const std::string name = "SDL renderer " + rendername(ren) +
                             (gl.empty() ? "" : " (OpenGL: " + gl + ")") + ", " + reason;
    auto s = rendererscreen(ren, w, h, error);
    if (!s) {
        out.why = error;
        return false;
    }
    out.why = name;
    out.drawing = backend::renderer;
    out.scr = std::move(s);
    return true;
}

/// SDL's renderer for wnd, OpenGL preferred, SDL's software one as the last
/// resort; false with out.why set when there is none.
bool drawonanyrenderer(window& wnd, int w, int h, const std::string& reason, opened& out) {
    SDL_Renderer* ren = makerenderer(wnd.sdlwindow(), false);
    if (!ren) {
        out.why = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    return drawonrenderer(ren, w, h, reason, out);
}

/// Why the machine's only OpenGL is certainly a software rasteriser, told
/// without loading it; empty when only OpenGL itself can tell. Asked of the X
/// server (see softwareonly()) where SDL draws through X11.
std::string cpuonly() {
#if DRIFTWELL_XSIGNS
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return {};
    const std::optional<glsigns> s = xsigns();
    if (!s || !softwareonly(*s)) return {};
    return "as the X server offers no direct rendering (DRI3 or DRI2): its only OpenGL is a "
           "software rasteriser";
#else
    return {};
#endif
}

/// The back end that suits the machine. A GPU gets SDL's renderer. A machine
/// whose only OpenGL is a software rasteriser, or that has no accelerated
/// renderer at all, gets the CPU canvas: filling a thousand blended quads is
/// the one job such a rasteriser does worst. A render driver named in
/// SDL_RENDER_DRIVER is SDL's own setting and is obeyed. `cpu` is cpuonly()'s
/// answer, given before the window was made.
///
/// Where cpuonly() cannot tell, OpenGL is asked for its name: the renderer is
/// made and, if it runs on the CPU, destroyed again, which leaves the
/// rasteriser loaded (on Mesa, llvmpipe's library and threads).
///
/// On Windows the same question goes to OpenGL: without a vendor's driver its
/// renderer is "GDI Generic", and Wine's is Mesa's llvmpipe. Where OpenGL
/// cannot be had at all, SDL goes on to Direct3D, which is taken for a GPU:
/// its software adapter would have to be told by the adapter's identifier,
/// and Wine's Direct3D names a made-up NVIDIA card whatever it runs on.
bool drawautomatically(window& wnd, int w, int h, const std::string& cpu, opened& out) {
    const char* named = SDL_getenv("SDL_RENDER_DRIVER");
    if (named && *named) return drawonanyrenderer(wnd, w, h, "named by SDL_RENDER_DRIVER", out);

    std::string reason = cpu;
    if (reason.empty()) {
        SDL_Renderer* ren = makerenderer(wnd.sdlwindow(), true);
        if (!ren) {
            reason = std::string("no accelerated renderer (") + SDL_GetError() + ")";
        } else {
            const std::string gl = glrenderer(ren);
            if (gl.empty() || !softwaregl(gl)) return drawonrenderer(ren, w, h, "for the GPU", out);
            reason = "OpenGL is " + gl + ", which runs on the CPU";
            SDL_DestroyRenderer(ren);
        }
    }
    if (drawoncanvas(wnd, w, h, reason, out)) return true;
    // No window surface either: whatever SDL can still draw with.
    return drawonanyrenderer(wnd, w, h, "as the window has no surface (" + out.why + ")", out);
}

}  // namespace

const char* nameof(backend b) {
    switch (b) {
        case backend::automatic:
            return "automatic";
        case backend::renderer:
            return "renderer";
        case backend::canvas:
            return "canvas";
    }
    return "?";
}

opened opensdl(const char* title, int w, int h, backend want) {
    opened out;
    // SIGINT and SIGTERM keep their default action and end the process; SDL
    // would otherwise turn them into an SDL_QUIT that Driftwell ignores.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A click that brings the window to the front counts as a click. SDL would
    // drop a press that arrives within 10 ms of gaining the focus, and since
    // events are taken in only when the frame asks, "within 10 ms" is any press
    // taken in together with the focus change.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        out.why = std::string("cannot start SDL video: ") + SDL_GetError();
        return out;
    }

    // Without a reachable X11 or Wayland display SDL quietly settles for an
    // invisible window ("offscreen" or "dummy"); that is only wanted when the
    // user asked for it by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(chosen && *chosen)) {
        out.why =
            "cannot open the window: no X11 or Wayland display is reachable (is DISPLAY set?)";
        SDL_Quit();
        return out;
    }

    // The canvas may be certain before the window is made, and then OpenGL
    // need not be loaded at all.
    const char* named = SDL_getenv("SDL_RENDER_DRIVER");
    const std::string cpu =
        want == backend::automatic && !(named && *named) ? cpuonly() : std::string();

    // A window made for OpenGL up front spares SDL re-creating it for the
    // OpenGL renderer; but making one loads OpenGL (on Mesa, its driver and the
    // driver's threads), which the canvas does without.
    const Uint32 flags = SDL_WINDOW_SHOWN;
    const bool gl = want == backend::renderer || (want == backend::automatic && cpu.empty());
    SDL_Window* win = nullptr;
    if (gl) {
        win = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               flags | SDL_WINDOW_OPENGL);
    }
    if (!win) {
        win = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    }
    if (!win) {
        out.why = std::string("cannot open the window: ") + SDL_GetError();
        SDL_Quit();
        return out;
    }
    // Closes the window and SDL on every way out; owned by out from here, so
    // that the screen made for it always goes first.
    auto made = std::make_unique<window>(win);
    window* wnd = made.get();
    out.dev = std::move(made);
    seticon(win);

    bool drawing = false;
    switch (want) {
        case backend::canvas:
            drawing = drawoncanvas(*wnd, w, h, "as asked", out);
            break;
        case backend::renderer:
            drawing = drawonanyrenderer(*wnd, w, h, "as asked", out);
            break;
        case backend::automatic:
            drawing = drawautomatically(*wnd, w, h, cpu, out);
            break;
    }
    if (!drawing) {
        out.dev.reset();
        return out;
    }

    SDL_StopTextInput();  // keys are read as keys; no text composition
    out.scr->cls();
    out.scr->present();
    return out;
}
