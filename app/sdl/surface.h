// The canvas back end's window side: a CPU canvas that draws into the window's
// surface, and whose present() shows the boxes that changed. Where SDL's window
// surface is not 32-bit XRGB or ARGB, or must be locked, the canvas draws into
// pixels of its own that present() converts.
//
// A window of any other size than the drawing area's shows the area scaled to
// fit it, centred, with black bars (view/viewport.h): the canvas then draws
// into pixels of its own at the area's size, and present() scales each changed
// box into the surface (scaler/scaler.h) and shows the window px it drew.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "platform/screen.h"
#include "scaler/scaler.h"
#include "sdl/boxes.h"

class surface final : public canvas {
public:
    /// Use surfacescreen().
    surface(SDL_Window* win, SDL_Surface* s, int w, int h);

    /// Shows what was drawn or cleared since the last present, in the boxes
    /// boxes::of() shapes from it, or everything after redrawall().
    void present() override;

    /// Shows the whole area at the next present (the window was exposed).
    void redrawall() { all_ = true; }
    /// The surface's pixel format, and whether the canvas draws in it in place.
    std::string describe() const;
    /// Where the drawing area is shown in the window as it is now.
    viewport view() const { return view_; }

private:
    /// Points the drawing at surface s: in place when its pixels suit the
    /// canvas, else at the canvas's own pixels.
    void bind(SDL_Surface* s);
    /// Asks SDL for the window's surface again and draws into it; false, the
    /// canvas drawing into its own pixels meanwhile, when SDL has none to give.
    bool rebind();
    /// Copies box b of the canvas into the surface, converting.
    bool convert(const boxes::box& b);
    /// Copies box b of the window's pixels as scaled (window px) into the
    /// surface, converting.
    bool convertscaled(const region& b);
    /// Shows the changed boxes scaled; false where the surface could not
    /// take them.
    bool presentscaled(const std::vector<boxes::box>& changed);

    SDL_Window* win_;
    SDL_Surface* surf_ = nullptr;  ///< nullptr while SDL gives none
    bool inplace_ = false;
    /// The area in the window; scaler_ set while it is not the whole window at
    /// scale 1.
    viewport view_;
    std::unique_ptr<scaler> scaler_;
    boxes::reach reach_ = boxes::unscaled;  ///< how far boxes merge, for the view's scale
    /// The window's pixels as scaled, where the surface cannot take them
    /// straight (not 32-bit XRGB or ARGB, or locked): winw x winh.
    std::vector<std::uint32_t> scaled_;
    /// Show the whole surface at the next present, beyond the drawing area too
    /// where the window is larger; changed boxes only show the drawing area.
    bool all_ = true;
    std::vector<SDL_Rect> rects_;
};

/// A screen drawing with the CPU canvas into window win's w x h drawing area,
/// through the window's surface in the X server's shared memory where SDL can
/// (SDL_HINT_FRAMEBUFFER_ACCELERATION is set to "0" at normal priority, so the
/// environment still wins). nullptr with `error` set when SDL gives no surface.
std::unique_ptr<surface> surfacescreen(SDL_Window* win, int w, int h, std::string& error);
