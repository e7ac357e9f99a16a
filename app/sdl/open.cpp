#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "renderer/renderer.h"
#include "sdl/choice.h"
#include "display/display.h"
#ifdef _WIN32
#include "sdl/dpichange.h"
#endif
#include "sdl/identity.h"
#include "sdl/sdl.h"
#include "sdl/software.h"
#include "sdl/surface.h"
#include "sdl/window.h"
#if DRIFTWELL_XSIGNS
#include "sdl/xserver.h"
#endif
#ifndef _WIN32
#include <unistd.h>  // environ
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

/// The variables the choice of back end heeds, each read once.
environment readenvironment() {
    const auto value = [](const char* name) {
        const char* v = SDL_getenv(name);
        return std::string(v ? v : "");
    };
    environment env;
    env.renderdriver = value("SDL_RENDER_DRIVER");
    env.videodriver = value("SDL_VIDEODRIVER");
    env.display = value("DISPLAY");
#ifdef _WIN32
    char** const all = _environ;
#else
    char** const all = environ;
#endif
    for (char** e = all; e && *e; ++e) {
        const std::string_view v = *e;
        env.names.emplace_back(v.substr(0, v.find('=')));
    }
    return env;
}

/// What SDL tells of a renderer just made, or of why none was.
rendererfacts describe(SDL_Renderer* ren) {
    rendererfacts r;
    r.made = ren != nullptr;
    if (ren) {
        r.name = rendername(ren);
        r.gl = glrenderer(ren);
    } else {
        r.error = SDL_GetError();
    }
    return r;
}

/// Opens window `title`, its client area a w x h area at the scale `how` asks
/// (or the display's), placed for the display it opens on; shown.
SDL_Window* makewindow(const char* title, int w, int h, bool opengl, const sizing& how) {
    // Opened hidden at the area's own size first: the display it is on, and
    // the frame the window manager will give it, are asked of the window.
    const Uint32 flags = SDL_WINDOW_HIDDEN | (opengl ? SDL_WINDOW_OPENGL : 0);
    SDL_Window* win =
        SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!win) return nullptr;
    monitor m = displayof(win);
    if (how.scale > 0) m.scale = how.scale;
    const placement p = place(m);
    if (p.w != w || p.h != h) SDL_SetWindowSize(win, p.w, p.h);
    // place() gives where the frame's corner goes. On X11 a window not yet
    // shown has no frame SDL knows of to allow for, so SDL asks for exactly
    // this position, and window managers place the frame's corner there (the
    // position of a window with north-west gravity, as X defines it). On
    // Windows SDL takes the position as the client area's and adds the frame
    // itself, so the client area goes inside the frame's corner.
#ifdef _WIN32
    SDL_SetWindowPosition(win, p.x + m.frame.left, p.y + m.frame.top);
#else
    SDL_SetWindowPosition(win, p.x, p.y);
#endif
    SDL_ShowWindow(win);
    return win;
}

struct rendererdeleter {
    void operator()(SDL_Renderer* ren) const { SDL_DestroyRenderer(ren); }
};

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

opened opensdl(const char* title, int w, int h, backend want, sizing how) {
    opened out;
    // SIGINT and SIGTERM keep their default action and end the process; SDL
    // would otherwise turn them into an SDL_QUIT that Driftwell ignores.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A click that brings the window to the front counts as a click. SDL would
    // drop a press that arrives within 10 ms of gaining the focus, and since
    // events are taken in only when the frame asks, "within 10 ms" is any press
    // taken in together with the focus change.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");

    // choose() decides; this only carries out each step and records what it
    // learnt.
    const environment env = readenvironment();
    facts f;
    bool started = false;
    std::unique_ptr<window> wnd;  // closes the window and SDL on every way out
    // The back end drawing in it, and a renderer made but not yet drawn with:
    // declared after the window, so that on every way out they go before it.
    std::unique_ptr<screen> scr;
    std::unique_ptr<SDL_Renderer, rendererdeleter> ren;
    next n = choose(want, env, f);
    for (; n.what != step::done && n.what != step::fail; n = choose(want, env, f)) {
        switch (n.what) {
            case step::startvideo: {
                started = SDL_Init(SDL_INIT_VIDEO) == 0;
                const char* driver = started ? SDL_GetCurrentVideoDriver() : nullptr;
                f.video = attempt{started, started ? (driver ? driver : "") : SDL_GetError()};
                break;
            }
            case step::asksigns:
                f.xasked = true;
#if DRIFTWELL_XSIGNS
                f.signs = xsigns(env.display);
#endif
                break;
            case step::makewindow: {
                SDL_Window* win = makewindow(title, w, h, n.opengl, how);
                (n.opengl ? f.glwindow : f.window) =
                    attempt{win != nullptr, win ? "" : SDL_GetError()};
                if (win) {
                    wnd = std::make_unique<window>(win);
                    seticon(win);
#ifdef _WIN32
                    followdpi(win);  // sized again on a monitor of another DPI
#endif
                }
                break;
            }
            case step::makeaccelerated:
            case step::makerenderer: {
                const bool accelerated = n.what == step::makeaccelerated;
                ren.reset(makerenderer(wnd->sdlwindow(), accelerated));
                (accelerated ? f.accelerated : f.anyrenderer) = describe(ren.get());
                break;
            }
            case step::usecanvas: {
                ren.reset();  // made only to ask OpenGL its name
                std::string error;
                auto s = surfacescreen(wnd->sdlwindow(), w, h, error);
                f.canvas = attempt{s != nullptr, s ? s->describe() : error};
                if (s) {
                    // Only what changed is shown each frame; an exposed window shows it all.
                    surface* shown = s.get();
                    wnd->whenexposed([shown] { shown->redrawall(); });
                    scr = std::move(s);
                }
                break;
            }
            case step::userenderer: {
                std::string error;
                auto s = rendererscreen(ren.release(), w, h, error);  // takes the renderer over
                f.onrenderer = attempt{s != nullptr, error};
                if (s) scr = std::move(s);
                break;
            }
            case step::done:
            case step::fail:
                break;
        }
    }
    out.why = n.why;
    if (n.what == step::fail) {
        ren.reset();
        if (!wnd && started) SDL_Quit();
        return out;
    }
    out.drawing = n.drawing;

    SDL_StopTextInput();  // keys are read as keys; no text composition
    if (how.fullscreen) wnd->fullscreen(true);
    scr->cls();
    scr->present();
    out.dev = std::move(wnd);
    out.scr = std::move(scr);
    return out;
}
