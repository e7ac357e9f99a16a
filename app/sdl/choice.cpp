#include "sdl/choice.h"

#include <string_view>
#include <utility>

namespace {

next ask(step s, bool opengl = false) {
    return {s, opengl, backend::automatic, {}};
}
next chosen(backend b, std::string why) {
    return {step::done, false, b, std::move(why)};
}
next failed(std::string why) {
    return {step::fail, false, backend::automatic, std::move(why)};
}

/// Why the machine's only OpenGL is certainly a software rasteriser, told by
/// the X server without loading any; empty when only OpenGL itself can tell.
std::string cpuonly(const environment& env, const facts& f) {
    if (!f.signs) return {};
    glsigns s = *f.signs;
    // Which OpenGL a program gets is the environment's to steer, not the server's.
    const std::vector<std::string_view> names(env.names.begin(), env.names.end());
    s.steered = steers(names);
    if (!softwareonly(s)) return {};
    return "as the X server offers no direct rendering (DRI3 or DRI2): its only OpenGL is a "
           "software rasteriser";
}

next oncanvas(const facts& f, const std::string& reason) {
    if (!f.canvas) return ask(step::usecanvas);
    if (!f.canvas->ok) return failed(f.canvas->text);
    return chosen(backend::canvas, "CPU canvas (" + f.canvas->text + "), " + reason);
}

/// Drawing with renderer r, made already.
next onrenderer(const rendererfacts& r, const facts& f, const std::string& reason) {
    if (!f.onrenderer) return ask(step::userenderer);
    if (!f.onrenderer->ok) return failed(f.onrenderer->text);
    return chosen(
        backend::renderer,
        "SDL renderer " + r.name + (r.gl.empty() ? "" : " (OpenGL: " + r.gl + ")") + ", " + reason);
}

next onanyrenderer(const facts& f, const std::string& reason) {
    if (!f.anyrenderer) return ask(step::makerenderer);
    if (!f.anyrenderer->made) return failed("cannot draw in the window: " + f.anyrenderer->error);
    return onrenderer(*f.anyrenderer, f, reason);
}

}  // namespace

next choose(backend want, const environment& env, const facts& f) {
    if (!f.video) return ask(step::startvideo);
    if (!f.video->ok) return failed("cannot start SDL video: " + f.video->text);

    // Without a reachable X11 or Wayland display SDL quietly settles for an
    // invisible window ("offscreen" or "dummy"); that is only wanted when the
    // user asked for it by name.
    const std::string& video = f.video->text;
    if ((video == "offscreen" || video == "dummy") && env.videodriver.empty()) {
        return failed(
            "cannot open the window: no X11 or Wayland display is reachable (is DISPLAY set?)");
    }

    // The canvas may be certain before the window is made, and then OpenGL
    // need not be loaded at all.
    const bool automatic = want == backend::automatic && env.renderdriver.empty();
    if (automatic && video == "x11" && !f.xasked) return ask(step::asksigns);
    const std::string cpu = automatic ? cpuonly(env, f) : std::string();

    // A window made for OpenGL up front spares SDL re-creating it for the
    // OpenGL renderer; but making one loads OpenGL (on Mesa, its driver and the
    // driver's threads), which the canvas does without.
    const bool gl = want != backend::canvas && cpu.empty();
    if (gl && !f.glwindow) return ask(step::makewindow, true);
    if (!(gl && f.glwindow->ok)) {
        if (!f.window) return ask(step::makewindow, false);
        if (!f.window->ok) return failed("cannot open the window: " + f.window->text);
    }

    switch (want) {
        case backend::canvas:
            return oncanvas(f, "as asked");
        case backend::renderer:
            return onanyrenderer(f, "as asked");
        case backend::automatic:
            break;
    }
    if (!env.renderdriver.empty()) return onanyrenderer(f, "named by SDL_RENDER_DRIVER");

    std::string reason = cpu;
    if (reason.empty()) {
        if (!f.accelerated) return ask(step::makeaccelerated);
        const rendererfacts& r = *f.accelerated;
        if (!r.made) {
            reason = "no accelerated renderer (" + r.error + ")";
        } else if (r.gl.empty() || !softwaregl(r.gl)) {
            return onrenderer(r, f, "for the GPU");
        } else {
            reason = "OpenGL is " + r.gl + ", which runs on the CPU";
        }
    }
    if (!f.canvas) return ask(step::usecanvas);
    if (f.canvas->ok) return oncanvas(f, reason);
    // No window surface either: whatever SDL can still draw with.
    return onanyrenderer(f, "as the window has no surface (" + f.canvas->text + ")");
}

windowingchoice choosewindowing(const windowingfacts& f) {
    windowingchoice c;
    const std::string_view listed = f.videodriver;
    const std::string_view driver = listed.substr(0, listed.find(','));
    if (!driver.empty() && driver != "wayland") {
        c.why = "SDL's " + std::string(driver) + " window, named by SDL_VIDEODRIVER";
        return c;
    }
    // libwayland connects to "wayland-0" without WAYLAND_DISPLAY, but a desktop
    // session always sets it: unset, there is no compositor to ask.
    if (driver.empty() && f.waylanddisplay.empty()) {
        c.why = "SDL's window: no Wayland compositor (WAYLAND_DISPLAY is not set)";
        return c;
    }
    if (!f.serverframes) {
        c.ask = true;
        return c;
    }
    if (*f.serverframes) {
        c.use = windowing::wayland;
        c.why = driver.empty() ? "a Wayland client: the compositor draws the window's frame"
                               : "a Wayland client, named by SDL_VIDEODRIVER: the compositor "
                                 "draws the window's frame";
        return c;
    }
    if (!driver.empty()) {
        c.why =
            "SDL's Wayland window, named by SDL_VIDEODRIVER: the compositor draws no frames "
            "(no xdg-decoration), so SDL draws its own";
        return c;
    }
    if (f.display.empty()) {
        c.why =
            "SDL's window: the Wayland compositor draws no frames (no xdg-decoration) or "
            "did not answer, and there is no X server (DISPLAY is not set)";
        return c;
    }
    c.sdldriver = "x11";
    c.why =
        "SDL's X11 window: the Wayland compositor draws no frames (no xdg-decoration) or "
        "did not answer";
    return c;
}
