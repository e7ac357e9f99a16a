// scaler_bench: the canvas's pixels scaled into a window (scaler/scaler.h) at
// the scales a window or a fullscreen takes: the whole window, and the boxes a
// frame of the settled heap changes, as the canvas's present would send them.
// Pixels laid out as SDL's shared-memory window surface lays them out.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "bench/heap.h"
#include "canvas/canvas.h"
#include "images/bmp.h"
#include "images/disc.h"
#include "loop/draw.h"
#include "scaler/scaler.h"
#include "sdl/boxes.h"
#include "sim/world.h"
#include "view/viewport.h"

namespace {

/// 4-byte pixels from the start of a page, n of them.
struct pagepixels {
    std::uint32_t* px;
    explicit pagepixels(std::size_t n)
        : px(static_cast<std::uint32_t*>(std::aligned_alloc(4096, (n * 4 + 4095) / 4096 * 4096))) {}
    pagepixels(const pagepixels&) = delete;
    pagepixels& operator=(const pagepixels&) = delete;
    ~pagepixels() { std::free(px); }
};

/// A frame of the settled heap drawn on the canvas, and the rows that frame
/// changed over the one before (the same heap): what a settled frame's
/// present shapes into boxes and scales.
struct settled {
    pagepixels world{std::size_t{world::width} * world::height};
    canvas c{world::width, world::height, world.px, world::width};
    std::vector<changedrows::row> rows;
    int chunk = 16;

    /// The boxes of world px the present sends to window v.
    std::vector<region> changed(const viewport& v) const {
        const double area = double(v.w) * v.h / (double(world::width) * world::height);
        std::vector<region> out;
        for (const boxes::box& x :
             boxes::of(changedrows{world::width, chunk, rows}, boxes::scaled(area))) {
            out.push_back({x.x0, x.y0, x.x1, x.y1});
        }
        return out;
    }

    settled() {
        std::optional<image> b = loadbmp(DRIFTWELL_SOURCE_DIR "/assets/blob.bmp");
        const int sprite = c.loadimage(b ? *b : disc());
        for (int f = 0; f < 2; ++f) {
            c.cls();
            for (const particle& p : heap()) {
                particlepen(c);
                drawsprite(c, p.x, p.y, sprite);
            }
            c.drawtext("1000", 1, 1);
            c.drawtext("16", 1, 20);
            c.settle();
            const changedrows& taken = c.takechanged();
            rows.assign(taken.rows.begin(), taken.rows.end());
            chunk = taken.chunk;
        }
    }
};

settled& frame() {
    static settled s;
    return s;
}

/// Windows: 1 (a copy), 2, 1.5, fullscreen on 1920 x 1080 (1.40625, bars), and
/// 0.885 (a 1366 x 768 laptop with panels).
const int sizes[][2] = {{1024, 768}, {2048, 1536}, {1536, 1152}, {1920, 1080}, {906, 680}};

void BM_whole(benchmark::State& state) {
    const viewport v(sizes[state.range(0)][0], sizes[state.range(0)][1]);
    scaler s(v);
    pagepixels win{std::size_t(v.winw) * std::size_t(v.winh)};
    settled& f = frame();
    for (auto _ : state) {
        s.drawall(f.world.px, world::width, win.px, v.winw);
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(v.winw) + "x" + std::to_string(v.winh));
    state.counters["ns/px"] =
        benchmark::Counter(double(v.winw) * v.winh, benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_whole)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_settled(benchmark::State& state) {
    const viewport v(sizes[state.range(0)][0], sizes[state.range(0)][1]);
    scaler s(v);
    pagepixels win{std::size_t(v.winw) * std::size_t(v.winh)};
    settled& f = frame();
    const std::vector<region> changed = f.changed(v);
    long out = 0, px = 0;
    for (const region& r : changed) {
        px += long{r.width()} * r.height();
        const region w = s.draw(f.world.px, world::width, win.px, v.winw, r);
        out += long{w.width()} * w.height();
    }
    for (auto _ : state) {
        for (const region& r : changed) {
            benchmark::DoNotOptimize(s.draw(f.world.px, world::width, win.px, v.winw, r));
        }
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(v.winw) + "x" + std::to_string(v.winh) + ", " +
                   std::to_string(changed.size()) + " boxes, " + std::to_string(px) +
                   " world px, " + std::to_string(out) + " window px");
    state.counters["ns/px"] = benchmark::Counter(
        double(out), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_settled)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
