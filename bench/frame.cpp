// frame_bench: Driftwell's own frame loop (game::frame) in a real SDL window,
// with the mouse and keyboard played by a script, timing where each frame's
// work goes by the landmarks the game tells. Needs an X11 display;
// bench/xvfb-run gives it a private Xvfb.
//
//   frame_bench [--frames N | --minutes M] [--backend NAME] [--no-batching]
//               [--scale S] [--fullscreen] [--sprite FILE] [--csv FILE]
//               [--peer-sprite FILE]
//
// --frames N        frames to run (default 3600, one minute at 60 per second)
// --minutes M       soak: run M minutes (3600 M frames, M may be a fraction), the
//                   script repeated every minute, and report resident memory,
//                   particles gone astray and late frames minute by minute
// --backend NAME    automatic (default), renderer or canvas
// --no-batching     SDL_RENDER_BATCHING=0: every sprite is its own draw call
// --scale S         the window at scale S rather than the display's (made
//                   smaller where it does not fit the screen, as always)
// --fullscreen      fullscreen, as F11 makes it
// --sprite FILE     the sprite (default: assets/blob.bmp of the source tree)
// --csv FILE        also write every frame's figures to FILE
// --peer-sprite F   only write the sprite as drawn (scaled 1.5) to BMP file F,
//                   for SDL's testsprite2 to draw at the same size; see README.md
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "bench/proc.h"
#include "bench/relay.h"
#include "bench/script.h"
#include "images/bmp.h"
#include "loop/game.h"
#include "platform/devices.h"
#include "sdl/sdl.h"
#include "sdl/window.h"
#include "sim/store.h"
#include "sim/world.h"
#include "view/placement.h"
#include "view/viewport.h"

namespace {

using stopwatch = std::chrono::steady_clock;

constexpr float spritescale = 1.5f;  ///< the drawn sprite's size over its pixel size

/// ms from a to b.
double ms(stopwatch::time_point a, stopwatch::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

/// CPU time of the whole process (every thread, the GL rasteriser's too), ms.
double cpums() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

/// Counts the particles of `s` whose position is not finite or lies outside the
/// world, 0 <= x <= 1024, 0 <= y <= 766 (the walls, the ceiling and the floor's
/// lowest point), into `out`. Only a particle's own motion step puts it back
/// inside: the pair pushes that follow it in the sweep may leave it a little
/// outside until its next step, so `beyond` tells a nudge from an escape.
void astray(const store& s, sample& out) {
    for (std::int32_t i = 0; i < s.vcount; ++i) {
        const verlet& v = *s.verlets[static_cast<std::size_t>(i)];
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
            ++out.nonfinite;
            continue;
        }
        const float by =
            std::max({0.0f - v.x, v.x - float(world::width), 0.0f - v.y, v.y - 766.0f});
        if (by > 0) {
            ++out.outside;
            out.beyond = std::max(out.beyond, by);
        }
    }
}

/// A "Vm...:" field of /proc/self/status, in MB; -1 if it cannot be read.
double vm(const char* field) {
    const double kb = status("self", field);
    return kb < 0 ? -1 : kb / 1024;
}

/// The "Threads:" of /proc/self/status; -1 if it cannot be read.
int threads() {
    return static_cast<int>(status("self", "Threads"));
}

/// The relay over the window's devices (relay.h), with a stopwatch of
/// std::chrono::steady_clock, and what only the desktop measures besides: the
/// process's CPU time a frame, the particles gone astray, and once a phase the X
/// server's CPU time, resident memory and threads. Escape is also down when a
/// real Escape is pressed in the window. A soak repeats the script every 3600
/// frames; the store stays full at the pouring cap after the first pour.
class windowrelay final : public relay {
public:
    /// `frames` in all, the script repeated every `cycle` frames. With `each`, the
    /// samples are handed to it and dropped at the end of every cycle, so that a
    /// long run keeps no more than one cycle of them; otherwise all are kept.
    windowrelay(devices& real, long frames, long cycle,
                std::function<void(const std::vector<sample>&)> each = {})
        : relay(real, frames, cycle, true), each_(std::move(each)) {
        samples_.reserve(static_cast<std::size_t>(each_ ? cycle : frames));
    }

    /// The X server's CPU time (ms) when phase p began, and at the end (p ==
    /// phases); -1 when it cannot be read. Only without `each`.
    double xcpu(int p) const { return xcpu_[static_cast<std::size_t>(p)]; }
    void finished() { xcpu_[phases] = cputime(xpid_); }
    /// Resident memory (MB) and threads as the settled phase ended.
    double settledrss() const { return settledrss_; }
    int settledthreads() const { return settledthreads_; }

private:
    double now() override { return ms(stopwatch::time_point{}, stopwatch::now()); }

    void begun() override {
        if (!cpustarted_) {
            cpuprev_ = cpums();
            cpustarted_ = true;
        }
        if (!each_ && (done_ == 0 || phase_ != phaseof(done_ - 1, frames_))) {
            // Once a phase, not every frame: reading /proc costs tens of us.
            xcpu_[phase_] = cputime(xpid_);
            if (phase_ == pull) {
                settledrss_ = vm("VmRSS");
                settledthreads_ = threads();
            }
        }
    }

    void measure(sample& s) override {
        const double c = cpums();
        s.cpu = c - cpuprev_;
        cpuprev_ = c;
        if (store_) astray(*store_, s);
    }

    void ended() override {
        if (each_ && (done_ % cycle_ == 0 || done_ == frames_)) {
            each_(samples_);
            samples_.clear();
        }
    }

    const std::function<void(const std::vector<sample>&)> each_;

    const long xpid_ = xserver();
    std::array<double, phases + 1> xcpu_{-1, -1, -1, -1, -1};
    double settledrss_ = -1;
    int settledthreads_ = -1;
    double cpuprev_ = 0;
    bool cpustarted_ = false;
};

/// One line per frame, times in ms.
bool writecsv(const std::vector<sample>& all, long frames, const char* path) {
    std::FILE* f = std::fopen(path, "w");
    if (!f) return false;
    std::fprintf(f, "frame,phase,particles,sim,drawing,present,work,input,cpu\n");
    for (std::size_t i = 0; i < all.size(); ++i) {
        const sample& s = all[i];
        std::fprintf(f, "%zu,%s,%d,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f\n", i,
                     phasenames[phaseof(static_cast<long>(i), frames)], s.particles, s.sim,
                     s.drawing, s.present, s.work, s.input, s.cpu);
    }
    return std::fclose(f) == 0;
}

/// What SDL settled on that the back end's own line (opened::why) leaves out:
/// the video driver, a present that waits for the vertical blank, batching.
std::string describe() {
    std::string text = "video ";
    const char* driver = SDL_GetCurrentVideoDriver();
    text += driver ? driver : "?";
    SDL_Renderer* ren = nullptr;
    for (Uint32 id = 1; id < 64 && !ren; ++id) {
        if (SDL_Window* w = SDL_GetWindowFromID(id)) ren = SDL_GetRenderer(w);
    }
    SDL_RendererInfo info{};
    if (ren && SDL_GetRendererInfo(ren, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC)) {
        text += ", vsync ON";
    }
    // The layer asks for batching at normal priority; the environment wins over that.
    const char* batching = SDL_GetHint(SDL_HINT_RENDER_BATCHING);
    text += ", batching hint ";
    text += batching ? batching : "unset";
    return text;
}

/// Writes img scaled by the drawn sprite's scale to a 32-bit BMP file.
bool writepeer(const image& img, const char* path) {
    SDL_Surface* src =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(img.rgba.data()), img.w, img.h,
                                           32, img.w * 4, SDL_PIXELFORMAT_RGBA32);
    const int w = static_cast<int>(std::lround(img.w * spritescale));
    const int h = static_cast<int>(std::lround(img.h * spritescale));
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    bool ok = src && dst && SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE) == 0 &&
              SDL_BlitScaled(src, nullptr, dst, nullptr) == 0 && SDL_SaveBMP(dst, path) == 0;
    if (ok) {
        std::printf("wrote %s: %dx%d, the sprite as drawn\n", path, w, h);
    } else {
        std::fprintf(stderr, "frame_bench: cannot write %s: %s\n", path, SDL_GetError());
    }
    SDL_FreeSurface(dst);
    SDL_FreeSurface(src);
    return ok;
}

int usage() {
    std::fprintf(stderr,
                 "usage: frame_bench [--frames N | --minutes M] [--backend "
                 "automatic|renderer|canvas] [--no-batching] [--scale S] [--fullscreen] "
                 "[--sprite FILE] [--csv FILE] [--peer-sprite FILE]\n");
    return 2;
}

/// Runs `frames` frames as a soak, the script repeated every minute: one line a
/// minute and a closing `frame_bench soak:` line. The exit status of the run.
int soak(screen& scr, devices& real, std::optional<image> sprite, long frames) {
    constexpr long minute = 3600;  ///< frames
    const long cycle = std::min(frames, minute);
    // Per minute: memory when it ended, the most particles not finite or
    // outside the world at the end of any of its frames and the farthest out.
    std::printf("\n%-6s %7s %7s %5s %6s %4s %7s %5s  %13s\n", "minute", "rss MB", "peak MB",
                "parts", "nonfin", "out", "out px", "late", "work p50 p99");
    long minutes = 0, late = 0, done = 0;
    sample worst;  ///< the most of each kind of stray over the run
    sample last;   ///< the last frame's
    windowrelay bench(real, frames, cycle, [&](const std::vector<sample>& these) {
        const figures f = summarise(these, 0, these.size());
        sample most;
        for (const sample& x : these) {
            most.nonfinite = std::max(most.nonfinite, x.nonfinite);
            most.outside = std::max(most.outside, x.outside);
            most.beyond = std::max(most.beyond, x.beyond);
        }
        worst.nonfinite = std::max(worst.nonfinite, most.nonfinite);
        worst.outside = std::max(worst.outside, most.outside);
        worst.beyond = std::max(worst.beyond, most.beyond);
        if (!these.empty()) last = these.back();
        late += f.late;
        done += f.frames;
        std::printf("%6ld %7.1f %7.1f %5d %6d %4d %7.3f %5ld  %6.2f %6.2f\n", ++minutes,
                    vm("VmRSS"), vm("VmHWM"), f.particles, most.nonfinite, most.outside,
                    static_cast<double>(most.beyond), f.late, f.work50, f.work99);
        std::fflush(stdout);
    });
    game g(scr, bench, std::move(sprite), &bench);
    bench.watch(g.particles());
    const double rssstart = vm("VmRSS");
    const int status = g.run();
    const double rssend = vm("VmRSS");
    const double peak = vm("VmHWM");

    const double wall = bench.wall();
    std::printf("\npaced: %ld frames in %.3f s = %.3f frames/s\n", done, wall,
                wall > 0 ? static_cast<double>(done) / wall : 0);
    if (done < frames) std::printf("stopped early by Escape after %ld frames\n", done);
    std::printf(
        "particles at the end: %d, %d not finite, %d outside the world (by %.3f px at "
        "most)\n",
        last.particles, last.nonfinite, last.outside, static_cast<double>(last.beyond));
    std::printf(
        "frame_bench soak: minutes %.2f frames %ld rss start %.1f MB peak %.1f MB end %.1f MB "
        "nonfinite %d outside %d (by %.3f px at most) late %ld exit status %d\n",
        static_cast<double>(done) / minute, done, rssstart, peak, rssend, worst.nonfinite,
        worst.outside, static_cast<double>(worst.beyond), late, status);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    long frames = 3600;
    bool soaking = false;
    backend want = backend::automatic;
    bool batching = true;
    sizing how;
    std::string spritefile = DRIFTWELL_SOURCE_DIR "/assets/blob.bmp";
    const char* peer = nullptr;
    const char* csv = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--frames" && more) {
            char* end = nullptr;
            frames = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || frames < 1 || frames > 1'000'000) return usage();
        } else if (a == "--minutes" && more) {
            char* end = nullptr;
            const double minutes = std::strtod(argv[++i], &end);
            if (*end != '\0' || !(minutes > 0 && minutes <= 24 * 60)) return usage();
            frames = std::max(1L, std::lround(minutes * 3600));
            soaking = true;
        } else if (a == "--backend" && more) {
            const std::string name = argv[++i];
            if (name == nameof(backend::automatic)) {
                want = backend::automatic;
            } else if (name == nameof(backend::renderer)) {
                want = backend::renderer;
            } else if (name == nameof(backend::canvas)) {
                want = backend::canvas;
            } else {
                return usage();
            }
        } else if (a == "--no-batching") {
            batching = false;
        } else if (a == "--scale" && more) {
            char* end = nullptr;
            how.scale = std::strtod(argv[++i], &end);
            if (*end != '\0' || !(how.scale >= smallestscale && how.scale <= largestscale)) {
                return usage();
            }
        } else if (a == "--fullscreen") {
            how.fullscreen = true;
        } else if (a == "--sprite" && more) {
            spritefile = argv[++i];
        } else if (a == "--csv" && more) {
            csv = argv[++i];
        } else if (a == "--peer-sprite" && more) {
            peer = argv[++i];
        } else {
            return usage();
        }
    }
    if (soaking && csv) return usage();  // a soak keeps no more than a minute of frames

    std::optional<image> sprite = loadbmp(spritefile);
    if (peer) {
        if (!sprite) {
            std::fprintf(stderr, "frame_bench: cannot read the sprite %s\n", spritefile.c_str());
            return 1;
        }
        return writepeer(*sprite, peer) ? 0 : 1;
    }

    if (!batching) setenv("SDL_RENDER_BATCHING", "0", 1);
    const std::string loadstart = loadavg();
    opened o = opensdl("Driftwell", world::width, world::height, want, how);
    if (!o.dev) {
        std::fprintf(stderr, "frame_bench: back end %s asked for: %s\n", nameof(want),
                     o.why.c_str());
        return 1;
    }

    std::printf("frame_bench: %ld frames; %s\n", frames, describe().c_str());
    std::printf("back end %s (asked for %s): %s\n", nameof(o.drawing), nameof(want), o.why.c_str());
    {
        const auto* w = dynamic_cast<const window*>(o.dev.get());
        int ww = 0, wh = 0;
        if (w) SDL_GetWindowSize(w->sdlwindow(), &ww, &wh);
        const viewport v(ww, wh);
        std::printf("window %dx%d%s, the area %dx%d at scale %.4g\n", ww, wh,
                    how.fullscreen ? " (fullscreen)" : "", v.w, v.h, v.scale);
    }
    const char* hint = SDL_GetHint(SDL_HINT_RENDER_BATCHING);
    const std::string batchhint = hint ? hint : "unset";
    if (sprite) {
        std::printf("sprite %s: %dx%d, drawn %gx%g\n", spritefile.c_str(), sprite->w, sprite->h,
                    sprite->w * spritescale, sprite->h * spritescale);
    } else {
        std::printf("sprite %s unreadable: the built-in disc is drawn\n", spritefile.c_str());
    }
    std::fflush(stdout);
    if (soaking) return soak(*o.scr, *o.dev, std::move(sprite), frames);

    windowrelay bench(*o.dev, frames, frames);
    game g(*o.scr, bench, std::move(sprite), &bench);
    bench.watch(g.particles());
    int status = g.run();
    bench.finished();
    const std::string loadend = loadavg();

    // Per phase: medians and 99th percentiles (nearest rank) of each part, in ms.
    const std::vector<sample>& all = bench.samples();
    printheader();
    // The X server's CPU time a frame between two readings, when both were taken.
    auto xcpu = [&](int from, int to, const figures& f) {
        const double a = bench.xcpu(from), b = bench.xcpu(to);
        return a >= 0 && b >= 0 && f.frames > 0 ? (b - a) / static_cast<double>(f.frames) : -1;
    };
    std::array<figures, phases> per{};
    for (int p = 0; p < phases; ++p) {
        const auto from = static_cast<std::size_t>(phasestart(p, frames));
        const auto to =
            static_cast<std::size_t>(p + 1 < phases ? phasestart(p + 1, frames) : frames);
        figures& f = per[static_cast<std::size_t>(p)];
        f = summarise(all, from, to);
        f.xcpu = xcpu(p, p + 1, f);
        printrow(phasenames[static_cast<std::size_t>(p)], f);
    }
    figures run = summarise(all, 0, all.size());
    run.xcpu = xcpu(pour, phases, run);
    printrow("all", run);
    std::printf("\nas the settled phase ended: resident %.1f MB, %d threads\n", bench.settledrss(),
                bench.settledthreads());

    const double wall = bench.wall();
    const double fps = wall > 0 ? static_cast<double>(all.size()) / wall : 0;
    std::printf("\npaced: %zu frames in %.3f s = %.3f frames/s (60 frames/s is %.3f s)\n",
                all.size(), wall, fps, static_cast<double>(all.size()) / 60);
    std::printf("load average: %s at start, %s at end\n", loadstart.c_str(), loadend.c_str());
    if (static_cast<long>(all.size()) < frames) {
        std::printf("stopped early by Escape after %zu frames\n", all.size());
    }

    if (csv && !writecsv(all, frames, csv)) {
        std::fprintf(stderr, "frame_bench: cannot write %s\n", csv);
        status = 1;
    }

    const figures& s = per[settled];
    std::printf(
        "frame_bench summary: frames %zu wall %.3f s fps %.3f late %ld settled(%d) work p50 %.2f "
        "p99 %.2f ms draw+present p50 %.2f ms cpu %.2f ms/frame settled cpu %.2f ms/frame x "
        "server %.2f ms/frame rss %.1f MB threads %d batching hint %s\n",
        all.size(), wall, fps, run.late, s.particles, s.work50, s.work99, s.dp50, run.cpu, s.cpu,
        run.xcpu, bench.settledrss(), bench.settledthreads(), batchhint.c_str());
    return status;
}
