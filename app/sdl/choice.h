// The choice of drawing back end as one rule over plain facts: what was asked,
// the environment and what the display offers. Some facts are learnt only by
// acting (OpenGL tells its name only once a renderer is made, which loads it),
// so the rule answers, from what is known so far, either the next thing to do
// and learn or the back end and why. The SDL layer does what it says, records
// what it learnt in `facts` and asks again. No SDL here: the rule is tested
// without a window.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sdl/sdl.h"
#include "sdl/software.h"

/// The environment the choice heeds, read once by the SDL layer. Empty strings
/// for variables unset or set to nothing.
struct environment {
    std::string renderdriver{};  ///< SDL_RENDER_DRIVER: SDL's own setting, obeyed
    std::string videodriver{};   ///< SDL_VIDEODRIVER: an invisible driver only when named
    std::string display{};       ///< DISPLAY: the X server asked about OpenGL
    /// The names of every variable set, for steers().
    std::vector<std::string> names{};
};

/// What came of something the layer tried: done, with what it got, or not,
/// with why.
struct attempt {
    bool ok = false;
    /// Done: what was got (SDL's video driver, the window surface's pixel
    /// format...), may be empty. Not done: why, as one line or SDL's error.
    std::string text;
};

/// A renderer SDL was asked to make for the window.
struct rendererfacts {
    bool made = false;
    std::string name;   ///< SDL's name for it: "opengl", "software", "direct3d"...
    std::string gl;     ///< OpenGL's GL_RENDERER; empty when it does not draw with OpenGL
    std::string error;  ///< SDL's error when none was made
};

/// What the layer has learnt so far. Each is empty until the step that learns
/// it has been carried out.
struct facts {
    /// step::startvideo: SDL's video driver ("x11", "wayland", "windows",
    /// "offscreen", "dummy"...), or SDL's error.
    std::optional<attempt> video;
    /// step::asksigns: the X server has been asked, and what it told; no signs
    /// when no server answered.
    bool xasked = false;
    std::optional<glsigns> signs;
    /// step::makewindow, for OpenGL and without it.
    std::optional<attempt> glwindow;
    std::optional<attempt> window;
    /// step::makeaccelerated and step::makerenderer.
    std::optional<rendererfacts> accelerated;
    std::optional<rendererfacts> anyrenderer;
    /// step::usecanvas: the window surface's description (surface::describe()),
    /// or why there is none.
    std::optional<attempt> canvas;
    /// step::userenderer: whether the screen over the renderer could be made.
    std::optional<attempt> onrenderer;
};

/// What the layer is to do next.
enum class step {
    startvideo,  ///< start SDL's video (facts::video)
    /// Ask the X server what it offers for OpenGL (facts::xasked, signs);
    /// only on X11. Costs a connection and two round trips, and loads nothing.
    asksigns,
    /// Make the window, centred and shown; made for OpenGL when next::opengl,
    /// which loads OpenGL (facts::glwindow or window).
    makewindow,
    /// Make SDL's renderer, OpenGL preferred, leaving out SDL's software one,
    /// and ask OpenGL its name (facts::accelerated). Loads OpenGL.
    makeaccelerated,
    /// Make SDL's renderer, OpenGL preferred, SDL's software one the last
    /// resort (facts::anyrenderer). Loads OpenGL where there is one.
    makerenderer,
    /// Drop any renderer made, and draw with the CPU canvas through the
    /// window's surface (facts::canvas).
    usecanvas,
    /// Draw with the renderer made last (facts::onrenderer).
    userenderer,
    done,  ///< the window draws with next::drawing; next::why says why
    fail,  ///< nothing can draw; next::why says why
};

struct next {
    step what = step::done;
    bool opengl = false;                   ///< step::makewindow: for OpenGL
    backend drawing = backend::automatic;  ///< step::done: the back end chosen
    std::string why;                       ///< step::done and fail: one line
};

/// The next step towards drawing with `want` (or, for backend::automatic, the
/// back end that suits the machine), given the environment and the facts
/// learnt so far. Takes each step at most once (makewindow once for OpenGL and
/// once without), and ends with step::done or step::fail.
///
/// A GPU gets SDL's renderer. A machine whose only OpenGL is a software
/// rasteriser, or that has no accelerated renderer at all, gets the CPU
/// canvas: filling a thousand blended quads is the one job such a rasteriser
/// does worst. SDL_RENDER_DRIVER is SDL's own setting and is obeyed.
///
/// On X11 the X server is asked first: where its signs leave no OpenGL but
/// Mesa's rasteriser (softwareonly()) and nothing in the environment steers
/// OpenGL (steers()), the canvas is chosen and the window made without OpenGL,
/// so none is loaded. Elsewhere OpenGL is asked its name: the renderer is made
/// and, if it runs on the CPU, dropped again, which leaves the rasteriser
/// loaded (on Mesa, llvmpipe's library and threads).
///
/// On Windows the same question goes to OpenGL: without a vendor's driver its
/// renderer is "GDI Generic", and Wine's is Mesa's llvmpipe. Where OpenGL
/// cannot be had at all, SDL goes on to Direct3D, which is taken for a GPU:
/// its software adapter would have to be told by the adapter's identifier,
/// and Wine's Direct3D names a made-up NVIDIA card whatever it runs on.
next choose(backend want, const environment& env, const facts& f);

/// Which window Driftwell opens: SDL's (on X11, Windows, or wherever SDL
/// goes), or its own Wayland client (wayland/wayland.h). SDL 2 on Wayland
/// shows its window surface through a renderer, which loads an OpenGL
/// rasteriser even for the CPU canvas; the client of Driftwell's own shows the
/// canvas in shared-memory buffers, sharp at the output's scale.
enum class windowing { sdl, wayland };

/// What the choice of window knows so far.
struct windowingfacts {
    std::string videodriver{};     ///< SDL_VIDEODRIVER, empty when unset
    std::string waylanddisplay{};  ///< WAYLAND_DISPLAY, empty when unset
    std::string display{};         ///< DISPLAY (XWayland's), empty when unset
    /// Whether the compositor draws window frames itself (it offers
    /// zxdg_decoration_manager_v1 besides what the client needs): nothing
    /// until it has been asked, false where none answered.
    std::optional<bool> serverframes{};
};

struct windowingchoice {
    bool ask = false;  ///< connect and ask the compositor (windowingfacts::serverframes)
    windowing use = windowing::sdl;
    /// For windowing::sdl: the video driver to ask SDL for, empty to leave it
    /// to SDL_VIDEODRIVER or SDL.
    std::string sdldriver{};
    std::string why{};  ///< one line
};

/// The window for the facts known so far: the Wayland client where the
/// compositor draws frames itself and SDL_VIDEODRIVER names no other driver.
/// Where the compositor would leave the frames to the program (GNOME) the
/// window stays on X11, through XWayland, and SDL is told so: frames drawn by
/// the program (libdecor) are slow and plain there; with no X server either
/// (DISPLAY unset) SDL is left to do what it can. SDL_VIDEODRIVER is obeyed:
/// "wayland" gets the client where the compositor draws frames and SDL's own
/// Wayland window where it does not; any other driver goes to SDL. Only the
/// first of a comma-separated list counts.
windowingchoice choosewindowing(const windowingfacts& f);
