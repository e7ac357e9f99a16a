// The choice of drawing back end, played against displays described as plain
// facts: what was asked, the environment and what each step finds out there,
// against the back end chosen, the line that says why, and whether OpenGL was
// loaded on the way.
#include "sdl/choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace {

/// What each step finds on one machine. The defaults are Xvfb's: Mesa's GLX
/// without direct rendering, llvmpipe, a window surface drawn in place.
struct machine {
    attempt video{true, "x11"};
    /// What the X server tells when asked; nothing when no server answers.
    std::optional<glsigns> signs = glsigns{true, false, false, "mesa", false};
    attempt glwindow{true, ""};
    attempt window{true, ""};
    rendererfacts accelerated{true, "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", ""};
    rendererfacts anyrenderer{true, "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", ""};
    attempt canvas{true, "XRGB, in place"};
    attempt onrenderer{true, ""};
};

struct played {
    std::optional<backend> drawing;  ///< nothing when the choice failed
    std::string why;
    bool opengl = false;  ///< a step that loads OpenGL was taken
};

/// Records what a step learnt; false for a step taken again, which would make
/// a second window or renderer.
template <class T>
bool learn(std::optional<T>& known, const T& found) {
    if (known) return false;
    known = found;
    return true;
}

/// Carries out each step the choice asks for on machine m, as the SDL layer
/// does, until it decides.
played play(backend want, const environment& env, const machine& m) {
    facts f;
    played p;
    for (;;) {
        const next n = choose(want, env, f);
        bool fresh = true;
        switch (n.what) {
            case step::startvideo:
                fresh = learn(f.video, m.video);
                break;
            case step::asksigns:
                fresh = !f.xasked;
                f.xasked = true;
                f.signs = m.signs;
                break;
            case step::makewindow:
                p.opengl = p.opengl || n.opengl;
                fresh = n.opengl ? learn(f.glwindow, m.glwindow) : learn(f.window, m.window);
                break;
            case step::makeaccelerated:
                p.opengl = true;
                fresh = learn(f.accelerated, m.accelerated);
                break;
            case step::makerenderer:
                p.opengl = true;
                fresh = learn(f.anyrenderer, m.anyrenderer);
                break;
            case step::usecanvas:
                fresh = learn(f.canvas, m.canvas);
                break;
            case step::userenderer:
                fresh = learn(f.onrenderer, m.onrenderer);
                break;
            case step::done:
                p.drawing = n.drawing;
                p.why = n.why;
                return p;
            case step::fail:
                p.why = n.why;
                return p;
        }
        if (!fresh) {
            ADD_FAILURE() << "step " << static_cast<int>(n.what) << " asked for again";
            return p;
        }
    }
}

const std::string nodri =
    "as the X server offers no direct rendering (DRI3 or DRI2): its only OpenGL is a "
    "software rasteriser";
const std::string llvmpipe = "OpenGL is llvmpipe (LLVM 15.0.6, 256 bits), which runs on the CPU";
const std::string intel = "SDL renderer opengl (OpenGL: Mesa Intel(R) UHD Graphics 620 (KBL GT2))";
const std::string nvidia = "SDL renderer opengl (OpenGL: NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2)";
const std::string nodisplay =
    "cannot open the window: no X11 or Wayland display is reachable (is DISPLAY set?)";
const std::string nosurface = "cannot get the window's surface: none";

machine with(machine m, auto change) {
    change(m);
    return m;
}

TEST(BackendChoice, FollowsWhatWasAskedTheEnvironmentAndTheDisplay) {
    const machine xvfb;
    // A GPU behind Xorg or Xwayland: DRI3 offered, OpenGL on the GPU.
    const machine gpu = with(xvfb, [](machine& m) {
        m.signs = glsigns{true, true, false, "mesa", false};
        m.accelerated.gl = "Mesa Intel(R) UHD Graphics 620 (KBL GT2)";
    });
    const machine nvidiaglx = with(xvfb, [](machine& m) {
        m.signs = glsigns{true, false, false, "nvidia", false};
        m.accelerated.gl = "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2";
    });
    const machine dri3llvmpipe = with(gpu, [&](machine& m) { m.accelerated = xvfb.accelerated; });
    const machine noserver = with(xvfb, [](machine& m) { m.signs.reset(); });
    const machine wayland = with(noserver, [](machine& m) { m.video.text = "wayland"; });
    const machine windows = with(nvidiaglx, [](machine& m) {
        m.video.text = "windows";
        m.signs.reset();
    });
    const machine gdi = with(windows, [](machine& m) { m.accelerated.gl = "GDI Generic"; });
    const machine direct3d = with(windows, [](machine& m) {
        m.accelerated = {true, "direct3d", "", ""};
    });
    const machine software = with(xvfb, [](machine& m) {
        m.anyrenderer = {true, "software", "", ""};
    });
    const machine offscreen = with(xvfb, [](machine& m) { m.video.text = "offscreen"; });
    const machine dummy = with(xvfb, [](machine& m) {
        m.video.text = "dummy";
        m.accelerated = {false, "", "", "Couldn't find matching render driver"};
    });
    const machine novideo = with(xvfb, [](machine& m) { m.video = {false, "no video"}; });
    const machine noglwindow = with(gpu, [](machine& m) { m.glwindow = {false, "no GLX"}; });
    const machine nowindow = with(xvfb, [](machine& m) {
        m.glwindow = {false, "no GLX"};
        m.window = {false, "no room"};
    });
    const machine nocanvas = with(software, [](machine& m) { m.canvas = {false, nosurface}; });
    const machine nothing = with(nocanvas, [](machine& m) {
        m.anyrenderer = {false, "", "", "nothing draws"};
    });
    const machine norenderer = with(nothing, [&](machine& m) { m.canvas = xvfb.canvas; });
    const machine nofont = with(gpu, [](machine& m) {
        m.onrenderer = {false, "cannot make the font texture: full"};
    });

    using enum backend;
    const auto none = std::nullopt;
    const std::string canvasby = "CPU canvas (XRGB, in place), ";
    const struct {
        const char* what;
        backend want;
        environment env;
        machine m;
        std::optional<backend> drawing;
        std::string why;
        bool opengl;
    } cases[] = {
        // clang-format off
        // Xvfb, Xvnc, a VM without 3D: the X server's signs are enough.
        {"automatic on Xvfb", automatic, {}, xvfb,
         canvas, canvasby + nodri, false},
        {"the canvas asked for", canvas, {}, gpu,
         canvas, canvasby + "as asked", false},
        {"the renderer asked for", renderer, {}, xvfb,
         renderer, "SDL renderer opengl (OpenGL: llvmpipe (LLVM 15.0.6, 256 bits)), as asked",
         true},
        // SDL's own setting wins over the choice, never over what was asked.
        {"SDL_RENDER_DRIVER named", automatic, {.renderdriver = "software"}, software,
         renderer, "SDL renderer software, named by SDL_RENDER_DRIVER", true},
        {"the renderer asked for, SDL's named", renderer, {.renderdriver = "software"}, software,
         renderer, "SDL renderer software, as asked", true},
        {"the canvas asked for, a renderer named", canvas, {.renderdriver = "opengl"}, xvfb,
         canvas, canvasby + "as asked", false},
        // Where the environment steers OpenGL or the server may hand over a
        // GPU, OpenGL itself is asked its name.
        {"the environment steers OpenGL", automatic,
         {.names = {"HOME", "LIBGL_ALWAYS_SOFTWARE"}}, xvfb,
         canvas, canvasby + llvmpipe, true},
        {"unrelated variables steer nothing", automatic,
         {.names = {"HOME", "SDL_RENDER_DRIVER"}}, xvfb,
         canvas, canvasby + nodri, false},
        {"a GPU through DRI3", automatic, {}, gpu,
         renderer, intel + ", for the GPU", true},
        {"DRI3 offered, yet OpenGL on the CPU", automatic, {}, dri3llvmpipe,
         canvas, canvasby + llvmpipe, true},
        {"NVIDIA's GLX, no DRI", automatic, {}, nvidiaglx,
         renderer, nvidia + ", for the GPU", true},
        {"no X server answers", automatic, {}, noserver,
         canvas, canvasby + llvmpipe, true},
        {"Wayland: no signs to ask", automatic, {}, wayland,
         canvas, canvasby + llvmpipe, true},
        // Windows: OpenGL is asked; Direct3D, where OpenGL cannot be had, is
        // taken for a GPU.
        {"Windows with a vendor's OpenGL", automatic, {}, windows,
         renderer, nvidia + ", for the GPU", true},
        {"Windows' own OpenGL", automatic, {}, gdi,
         canvas, canvasby + "OpenGL is GDI Generic, which runs on the CPU", true},
        {"Windows without OpenGL", automatic, {}, direct3d,
         renderer, "SDL renderer direct3d, for the GPU", true},
        // An invisible video driver only when named.
        {"no display: SDL settles for offscreen", automatic, {}, offscreen,
         none, nodisplay, false},
        {"no display, the canvas asked for", canvas, {}, dummy,
         none, nodisplay, false},
        {"the dummy driver named", automatic, {.videodriver = "dummy"}, dummy,
         canvas, canvasby + "no accelerated renderer (Couldn't find matching render driver)", true},
        // What cannot be had.
        {"SDL's video will not start", automatic, {}, novideo,
         none, "cannot start SDL video: no video", false},
        {"no window for OpenGL: one without", automatic, {}, noglwindow,
         renderer, intel + ", for the GPU", true},
        {"no window at all", renderer, {}, nowindow,
         none, "cannot open the window: no room", true},
        {"no window, the canvas certain", automatic, {}, nowindow,
         none, "cannot open the window: no room", false},
        {"no window surface: any renderer", automatic, {}, nocanvas,
         renderer, "SDL renderer software, as the window has no surface (" + nosurface + ")", true},
        {"no window surface nor renderer", automatic, {}, nothing,
         none, "cannot draw in the window: nothing draws", true},
        {"the canvas asked for, no window surface", canvas, {}, nocanvas,
         none, nosurface, false},
        {"the renderer asked for, none made", renderer, {}, norenderer,
         none, "cannot draw in the window: nothing draws", true},
        {"the GPU's renderer cannot draw", automatic, {}, nofont,
         none, "cannot make the font texture: full", true},
        // clang-format on
    };
    for (const auto& k : cases) {
        const played p = play(k.want, k.env, k.m);
        EXPECT_EQ(p.drawing, k.drawing) << k.what;
        EXPECT_EQ(p.why, k.why) << k.what;
        EXPECT_EQ(p.opengl, k.opengl) << k.what;
    }
}

/// Plays the choice of window against a compositor that answers `frames`
/// (whether it draws window frames) when asked: what was chosen, and whether
/// it was asked. Asking twice fails the test.
struct windowplay {
    windowingchoice c;
    bool asked = false;
};
windowplay playwindow(std::string videodriver, std::string waylanddisplay, bool frames,
                      std::string display = ":0") {
    windowingfacts f{std::move(videodriver), std::move(waylanddisplay), std::move(display),
                     std::nullopt};
    windowplay p;
    for (p.c = choosewindowing(f); p.c.ask; p.c = choosewindowing(f)) {
        EXPECT_FALSE(p.asked) << "the compositor asked twice";
        if (p.asked) break;
        p.asked = true;
        f.serverframes = frames;
    }
    return p;
}

TEST(WindowChoice, WaylandWhereTheCompositorDrawsFramesAndSdlVideoDriverIsObeyed) {
    using enum windowing;
    const struct {
        const char* what;
        std::string videodriver, waylanddisplay;
        bool frames;  ///< the compositor's answer, when asked
        std::string display;
        windowing use;
        std::string sdldriver;
        bool asked;
    } cases[] = {
        // clang-format off
        {"X11 session",                      "",        "",          false, ":0", sdl,     "",    false},
        {"sway, KDE: frames by the compositor", "",     "wayland-1", true, ":0",  wayland, "",    true},
        {"GNOME: no frames, stays on X11",   "",        "wayland-0", false, ":0", sdl,     "x11", true},
        {"x11 named under sway",             "x11",     "wayland-1", true, ":0",  sdl,     "",    false},
        {"wayland named under sway",         "wayland", "wayland-1", true, ":0",  wayland, "",    true},
        {"wayland named under GNOME: SDL's", "wayland", "wayland-0", false, ":0", sdl,     "",    true},
        {"wayland named, no WAYLAND_DISPLAY", "wayland", "",         true, ":0",  wayland, "",    true},
        {"a list: its first counts",         "wayland,x11", "wayland-1", true, ":0", wayland, "", true},
        {"a list starting with x11",         "x11,wayland", "wayland-1", true, ":0", sdl,  "",    false},
        {"offscreen named",                  "offscreen", "wayland-1", true, ":0", sdl,    "",    false},
        // No frames and no XWayland either: SDL does what it can.
        {"no frames, no X server",           "",        "wayland-0", false, "",   sdl,     "",    true},
        // clang-format on
    };
    for (const auto& k : cases) {
        const windowplay p = playwindow(k.videodriver, k.waylanddisplay, k.frames, k.display);
        EXPECT_EQ(p.c.use, k.use) << k.what;
        EXPECT_EQ(p.c.sdldriver, k.sdldriver) << k.what;
        EXPECT_EQ(p.asked, k.asked) << k.what;
        EXPECT_FALSE(p.c.why.empty()) << k.what;
    }
    // The line says what decided it.
    EXPECT_EQ(playwindow("x11", "wayland-1", true).c.why,
              "SDL's x11 window, named by SDL_VIDEODRIVER");
    EXPECT_EQ(playwindow("", "wayland-0", false).c.why,
              "SDL's X11 window: the Wayland compositor draws no frames (no xdg-decoration) or "
              "did not answer");
}

}  // namespace
