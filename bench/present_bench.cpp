// present_bench: how long a frame of the settled heap takes to draw and to
// present in a real window, through each back end (the SDL renderer and the
// CPU canvas), and what the canvas's present costs for the whole window and
// for a frame that changed nothing. Needs an X11 display; run it through
// bench/xvfb-run for a private Xvfb.
//
//   present_bench [--frames N]     (default 300 of each kind)
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench/heap.h"
#include "images/bmp.h"
#include "images/disc.h"
#include "loop/draw.h"
#include "sdl/sdl.h"
#include "sim/world.h"

namespace {

using stopwatch = std::chrono::steady_clock;

double ms(stopwatch::time_point a, stopwatch::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

/// The q-quantile of v by nearest rank.
double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

/// Draws a frame of the heap as Driftwell does.
void drawframe(screen& p, int sprite, const std::vector<particle>& where) {
    p.cls();
    for (const particle& q : where) {
        particlepen(p);
        drawsprite(p, q.x, q.y, sprite);
    }
    p.drawtext("1000", 1, 1);
    p.drawtext("16", 1, 20);
}

void row(const char* name, const std::vector<double>& v) {
    std::printf("  %-34s p50 %6.3f ms  p99 %6.3f ms\n", name, quantile(v, 0.5), quantile(v, 0.99));
}

bool run(backend b, int frames, const image& img, const std::vector<particle>& where) {
    opened o = opensdl("Driftwell present_bench", world::width, world::height, b);
    if (!o.scr) {
        std::fprintf(stderr, "present_bench: %s\n", o.why.c_str());
        return false;
    }
    screen& p = *o.scr;
    std::printf("%s: %s\n", nameof(o.drawing), o.why.c_str());
    const int sprite = p.loadimage(img);
    drawframe(p, sprite, where);  // the canvas makes its pre-filtered copies here
    p.present();

    std::vector<double> draw, present;
    for (int f = 0; f < frames; ++f) {
        const auto t0 = stopwatch::now();
        drawframe(p, sprite, where);
        const auto t1 = stopwatch::now();
        p.present();
        const auto t2 = stopwatch::now();
        draw.push_back(ms(t0, t1));
        present.push_back(ms(t1, t2));
        SDL_PumpEvents();
    }
    row("draw the heap's frame", draw);
    row("present it", present);
    if (b != backend::canvas) return true;

    // A line down the whole height changes every row: the whole window goes.
    std::vector<double> whole, nothing;
    for (int f = 0; f < frames; ++f) {
        p.drawline(0, 0, 0, world::height);
        const auto t0 = stopwatch::now();
        p.present();
        const auto t1 = stopwatch::now();
        p.present();  // nothing changed since
        const auto t2 = stopwatch::now();
        whole.push_back(ms(t0, t1));
        nothing.push_back(ms(t1, t2));
        SDL_PumpEvents();
    }
    row("present the whole window", whole);
    row("present with nothing changed", nothing);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 300;
    if (argc == 3 && std::strcmp(argv[1], "--frames") == 0) {
        frames = std::atoi(argv[2]);
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: present_bench [--frames N]\n");
        return 2;
    }
    if (frames < 1) frames = 1;
    std::optional<image> b = loadbmp(DRIFTWELL_SOURCE_DIR "/assets/blob.bmp");
    const image img = b ? *b : disc();
    const std::vector<particle>& where = heap();
    std::printf("present_bench: %d frames of a settled heap of %zu particles each\n", frames,
                where.size());
    const bool ok =
        run(backend::renderer, frames, img, where) && run(backend::canvas, frames, img, where);
    if (ok) std::printf("present_bench summary: done\n");
    return ok ? 0 : 1;
}
