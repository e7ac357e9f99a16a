// canvas_bench: the CPU canvas drawing Driftwell's frames in memory (no
// window): 1000 sprites of assets/blob.bmp at 1.5x, additive, where a settled
// heap of 1000 particles lies, with each kernel and with exact filtering; the
// clear; 1000 streaks. Ends by timing the kernels in alternation (--rounds N,
// default 40; 0 leaves it out).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/heap.h"
#include "canvas/canvas.h"
#include "images/bmp.h"
#include "images/disc.h"
#include "loop/draw.h"
#include "sdl/boxes.h"
#include "sim/world.h"

namespace {

constexpr int areaw = world::width;  ///< drawing area, px
constexpr int areah = world::height;

/// The same particles on the move: each displaced by up to 3 px, so that its
/// streak is up to 9 px long.
const std::vector<particle>& moving() {
    static const std::vector<particle> out = [] {
        std::mt19937 rng(9);
        std::uniform_real_distribution<float> d(-3, 3);
        std::vector<particle> v = heap();
        for (particle& p : v) {
            p.ox = p.x + d(rng);
            p.oy = p.y + d(rng);
        }
        return v;
    }();
    return out;
}

image blob() {
    std::optional<image> b = loadbmp(DRIFTWELL_SOURCE_DIR "/assets/blob.bmp");
    return b ? *b : disc();
}

/// A canvas with the sprite loaded, drawing with kernels k.
/// Pixels laid out as SDL's shared-memory window surface lays them out: rows
/// of 4096 bytes from the start of a page. (Where rows start in the caches
/// changes how fast the kernels run.)
struct surfacepixels {
    std::uint32_t* px = static_cast<std::uint32_t*>(
        std::aligned_alloc(4096, std::size_t{areaw} * areah * sizeof(std::uint32_t)));
    surfacepixels() = default;
    surfacepixels(const surfacepixels&) = delete;
    surfacepixels& operator=(const surfacepixels&) = delete;
    ~surfacepixels() { std::free(px); }
};

/// A canvas drawing into such pixels, with the sprite loaded and kernels k.
struct scene {
    surfacepixels pixels;
    canvas c{areaw, areah, pixels.px, areaw};
    int sprite = c.loadimage(blob());
    explicit scene(kernel k) {
        c.usekernels(k);
        c.cls();
    }
};

/// Draws the particles as Driftwell does, one state change after another.
void sprites(canvas& c, int sprite, const std::vector<particle>& where = heap()) {
    for (const particle& p : where) {
        particlepen(c);
        drawsprite(c, p.x, p.y, sprite);
    }
}

void streaks(canvas& c) {
    for (const particle& p : moving()) {
        particlepen(c);
        drawstreak(c, p.x, p.y, p.ox, p.oy);
    }
}

/// One whole frame of the settled heap: clear, sprites, counters, then what
/// the window's present does before it copies: the clearing settled, and the
/// boxes to show shaped from what changed.
void frame(canvas& c, int sprite) {
    c.cls();
    sprites(c, sprite);
    c.drawtext("1000", 1, 1);
    c.drawtext("16", 1, 20);
    c.settle();
    benchmark::DoNotOptimize(boxes::of(c.takechanged()));
}

bool usable(benchmark::State& state, kernel k) {
    if (canvas::supports(k)) return true;
    state.SkipWithError("this processor lacks the instructions");
    return false;
}

void BM_frame(benchmark::State& state, kernel k) {
    if (!usable(state, k)) return;
    scene s(k);
    frame(s.c, s.sprite);  // makes the pre-filtered copies the frame needs
    for (auto _ : state) {
        frame(s.c, s.sprite);
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_frame, scalar, kernel::scalar)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_frame, sse2, kernel::sse2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_frame, avx2, kernel::avx2)->Unit(benchmark::kMicrosecond);

/// The 1000 sprites alone, over what is already there (saturated: the sums
/// cost the same whatever they come to).
void BM_sprites(benchmark::State& state, kernel k) {
    if (!usable(state, k)) return;
    scene s(k);
    sprites(s.c, s.sprite);
    for (auto _ : state) {
        sprites(s.c, s.sprite);
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_sprites, scalar, kernel::scalar)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_sprites, sse2, kernel::sse2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_sprites, avx2, kernel::avx2)->Unit(benchmark::kMicrosecond);

/// The same sprites at whole-pixel positions: one pre-filtered copy for all,
/// which stays in the first-level cache. What the sums cost without the
/// copies' memory traffic.
void BM_onephase(benchmark::State& state, kernel k) {
    if (!usable(state, k)) return;
    static const std::vector<particle> whole = [] {
        std::vector<particle> v = heap();
        for (particle& p : v) {
            p.x = std::round(p.x);
            p.y = std::round(p.y);
        }
        return v;
    }();
    scene s(k);
    sprites(s.c, s.sprite, whole);
    for (auto _ : state) {
        sprites(s.c, s.sprite, whole);
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_onephase, sse2, kernel::sse2)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_onephase, avx2, kernel::avx2)->Unit(benchmark::kMicrosecond);

/// The same sprites filtered exactly at their positions: the general path,
/// which any other image, scale, colour or alpha takes the first time.
void BM_exact(benchmark::State& state) {
    scene s(kernel::sse2);
    s.c.usestamps(false);
    for (auto _ : state) {
        sprites(s.c, s.sprite);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_exact)->Unit(benchmark::kMicrosecond);

/// Clearing what the heap's frame drew on (the bottom 168 rows and the
/// counters), the frame drawn untimed before each clear.
void BM_cls(benchmark::State& state) {
    scene s(kernel::sse2);
    for (auto _ : state) {
        state.PauseTiming();
        frame(s.c, s.sprite);
        state.ResumeTiming();
        s.c.cls();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_cls)->Unit(benchmark::kMicrosecond);

/// Clearing every pixel (pixels drawn into anew count as drawn on all over):
/// what each clear would cost if it did not keep track of what was drawn.
void BM_clsall(benchmark::State& state) {
    scene s(kernel::sse2);
    for (auto _ : state) {
        state.PauseTiming();
        s.c.drawinto(s.pixels.px, areaw);
        state.ResumeTiming();
        s.c.cls();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_clsall)->Unit(benchmark::kMicrosecond);

/// 1000 streaks (V held) and the clear before them.
void BM_streaks(benchmark::State& state) {
    scene s(kernel::sse2);
    for (auto _ : state) {
        s.c.cls();
        streaks(s.c);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_streaks)->Unit(benchmark::kMicrosecond);

/// CPU time of this thread, us: on a shared machine, time spent waiting for a
/// core does not count.
double cpuus() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

/// Writes 64 MB, as the programs that run while Driftwell sleeps between
/// frames do: the caches hold nothing of its frame afterwards.
void evictcaches() {
    static std::vector<char> junk(std::size_t{64} << 20);
    for (std::size_t i = 0; i < junk.size(); i += 64) junk[i] = static_cast<char>(junk[i] + 1);
    benchmark::ClobberMemory();
}

/// Frames drawn with each kernel in turn, a few per round, so that a change of
/// clock speed on a shared machine falls on all alike; medians of the rounds,
/// CPU us a frame. `cold`: the caches emptied before each frame, untimed.
std::map<kernel, double> alternate(int rounds, bool cold) {
    std::vector<kernel> kernels;
    for (kernel k : allkernels) {
        if (canvas::supports(k)) kernels.push_back(k);
    }
    std::vector<std::unique_ptr<scene>> scenes;
    for (kernel k : kernels) {
        scenes.push_back(std::make_unique<scene>(k));
        frame(scenes.back()->c, scenes.back()->sprite);
    }
    std::map<kernel, std::vector<double>> times;
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t i = 0; i < kernels.size(); ++i) {
            double us = 0;
            for (int f = 0; f < 10; ++f) {
                if (cold) evictcaches();
                const double t0 = cpuus();
                frame(scenes[i]->c, scenes[i]->sprite);
                us += cpuus() - t0;
            }
            times[kernels[i]].push_back(us / 10);
        }
    }
    std::map<kernel, double> out;
    for (auto& [k, v] : times) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        out[k] = v[v.size() / 2];
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Rounds of the alternation at the end; --rounds 0 leaves it out.
    int rounds = 40;
    if (argc == 3 && std::strcmp(argv[1], "--rounds") == 0) {
        rounds = std::atoi(argv[2]);
        argc = 1;
    }
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    float lo = areah, hi = 0;
    for (const particle& p : heap()) {
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
    }
    std::printf("heap: %zu particles, y from %.1f to %.1f\n", heap().size(), lo, hi);
    {
        scene s(kernel::scalar);
        frame(s.c, s.sprite);
        std::printf("pre-filtered copies of the sprite after a frame: %zu KB\n",
                    s.c.stampbytes() / 1024);
    }
    benchmark::RunSpecifiedBenchmarks();
    if (rounds > 0) {
        for (const bool cold : {false, true}) {
            const std::map<kernel, double> alt = alternate(rounds, cold);
            std::printf("frames in alternation, CPU time, medians of %d rounds of 10, %s:", rounds,
                        cold ? "caches emptied before each" : "one after another");
            for (const auto& [k, us] : alt) std::printf(" %s %.0f us", nameof(k), us);
            std::printf("\n");
        }
    }
    benchmark::Shutdown();
    return 0;
}
