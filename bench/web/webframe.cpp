// frame_bench in a web page: Driftwell's frame loop as the page runs it (the web
// platform, game::poll() from the display's callbacks), with the mouse and
// keyboard played by frame_bench's script (script.h) and a stopwatch on the
// landmarks the game tells (relay.h). It prints frame_bench's table on the
// console, then the page says the run has ended. tests/web/bench.mjs runs it in
// headless Chromium and adds what a page cannot see: the browser's CPU time and
// the load average.
//
//   the page's address ?frames=N     frames to run (default 3600)
//
// The clock is performance.now(): a few microseconds fine where the page is
// isolated from other origins (the server sends the headers for it), a tenth of
// a millisecond otherwise; the first line says which.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "bench/figures.h"
#include "bench/relay.h"
#include "bench/script.h"
#include "loop/game.h"
#include "sim/store.h"
#include "web/page.h"
#include "web/pagecanvas.h"
#include "web/play.h"
#include "web/sprite.h"

namespace {

/// The page's address's ?frames=, or 0.
EM_JS(int, askedframes, (), {
    const n = Number(new URLSearchParams(location.search).get('frames'));
    return Number.isInteger(n) && n > 0 && n <= 1000000 ? n : 0;
});
/// Whether performance.now() has its fine resolution (the page is isolated).
EM_JS(int, isolated, (), { return self.crossOriginIsolated ? 1 : 0; });

/// The relay over the page's devices (relay.h), with performance.now() as its
/// stopwatch; it keeps when each frame began, and marks on the console when the
/// timed frames begin and end and each phase, for the driver.
class pagerelay final : public relay {
public:
    pagerelay(page& real, long frames) : relay(real, frames, frames, false) {
        samples_.reserve(static_cast<std::size_t>(frames));
        starts_.reserve(static_cast<std::size_t>(frames));
    }

    /// When each frame began, ms.
    const std::vector<double>& starts() const { return starts_; }

private:
    double now() override { return emscripten_get_now(); }
    void begun() override { starts_.push_back(f_.begins); }
    void ended() override {
        if (done_ == 1 || done_ == frames_ ||
            (done_ < frames_ && phaseof(done_, frames_) != phaseof(done_ - 1, frames_))) {
            std::printf("webframe: frame %ld, %s\n", done_,
                        done_ == frames_ ? "done" : phasenames[phaseof(done_, frames_)]);
        }
    }

    std::vector<double> starts_;
};

long frames = 3600;
std::unique_ptr<pagecanvas> thecanvas;
std::unique_ptr<page> thepage;
std::unique_ptr<pagerelay> thebench;
std::unique_ptr<game> thegame;

void report() {
    const std::vector<sample>& all = thebench->samples();
    printheader();
    std::vector<figures> per;
    for (int p = 0; p < phases; ++p) {
        const auto from = static_cast<std::size_t>(phasestart(p, frames));
        const auto to =
            static_cast<std::size_t>(p + 1 < phases ? phasestart(p + 1, frames) : frames);
        per.push_back(summarise(all, from, to));
        printrow(phasenames[static_cast<std::size_t>(p)], per.back());
    }
    const figures run = summarise(all, 0, all.size());
    printrow("all", run);

    // How evenly the frames came: the time from one frame's start to the next.
    const std::vector<double>& t = thebench->starts();
    std::vector<double> apart;
    for (std::size_t i = 1; i < t.size(); ++i) apart.push_back(t[i] - t[i - 1]);
    const long gaps =
        std::count_if(apart.begin(), apart.end(), [](double d) { return d > 1.5 * slot; });
    std::printf("\nframes apart: p1 %.2f p50 %.2f p99 %.2f max %.2f ms; %ld more than 1.5 slots\n",
                quantile(apart, 0.01), quantile(apart, 0.5), quantile(apart, 0.99),
                apart.empty() ? 0.0 : *std::max_element(apart.begin(), apart.end()), gaps);
    const double wall = thebench->wall();
    const double fps = wall > 0 ? static_cast<double>(all.size()) / wall : 0;
    std::printf("paced: %zu frames in %.3f s = %.3f frames/s (60 frames/s is %.3f s)\n", all.size(),
                wall, fps, static_cast<double>(all.size()) / 60);
    const figures& s = per[settled];
    std::printf(
        "frame_bench summary: frames %zu wall %.3f s fps %.3f late %ld settled(%d) work p50 %.2f "
        "p99 %.2f ms draw+present p50 %.2f ms gaps %ld\n",
        all.size(), wall, fps, run.late, s.particles, s.work50, s.work99, s.dp50, gaps);
}

}  // namespace

extern "C" {

/// Starts the benchmark with the sprite's bytes, as the page does the program.
EMSCRIPTEN_KEEPALIVE void driftwell_start(const std::uint8_t* bytes, int n, int status) {
    if (thegame) return;
    if (const int asked = askedframes()) frames = asked;
    std::optional<image> sprite = fetchedsprite(bytes, n, status);
    std::printf("frame_bench: %ld frames in a web page; clock %s\n", frames,
                isolated() ? "fine (the page is isolated)" : "coarse (the page is not isolated)");
    if (sprite) {
        std::printf("sprite blob.bmp: %dx%d, drawn %gx%g\n", sprite->w, sprite->h, sprite->w * 1.5,
                    sprite->h * 1.5);
    }
    thecanvas = std::make_unique<pagecanvas>();
    thepage = std::make_unique<page>();
    thebench = std::make_unique<pagerelay>(*thepage, frames);
    thegame = std::make_unique<game>(*thecanvas, *thebench, std::move(sprite), thebench.get());
    thebench->watch(thegame->particles());
    play(*thegame, report);
}
}
