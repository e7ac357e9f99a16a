// wayland_bench: Driftwell as a Wayland client under a private headless sway,
// launched again and again: the time from the launch to its window's first
// buffer on the screen (sway maps a window with its first buffer and tells so
// on its IPC socket), and its resident memory, threads and CPU time a frame
// once settled, read from /proc. Each launch ends with SIGTERM.
//   wayland_bench [--runs N] [--scale S] [PROGRAM]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/proc.h"
#include "tests/wayland/compositor.h"

namespace {

using clock_type = std::chrono::steady_clock;
using namespace std::chrono_literals;

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5, scale = 2;
    std::string program = DRIFTWELL_PROGRAM;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--scale" && i + 1 < argc) {
            scale = std::max(1, std::atoi(argv[++i]));
        } else if (a[0] != '-') {
            program = a;
        } else {
            std::fprintf(stderr, "usage: wayland_bench [--runs N] [--scale S] [PROGRAM]\n");
            return 2;
        }
    }
    const compositor s(compositor::sway, "output HEADLESS-1 scale " + std::to_string(scale) + "\n");
    if (!s.ok()) {
        std::fprintf(stderr, "wayland_bench: %s\n", s.error().c_str());
        return 77;
    }
    // Copied, where need be, before any launch is timed.
    program = s.reachable(program);
    std::vector<double> launch, firstrss, rss, threads, cpu;
    for (int r = 0; r < runs; ++r) {
        // Told of the next window event, the map of Driftwell's window, from
        // before the launch: swaymsg ends once it has printed it.
        FILE* events = popen(s.session("swaymsg -t subscribe '[\"window\"]'").c_str(), "r");
        // No word that the subscription took: it is given time.
        pause(300ms);
        const auto t0 = clock_type::now();
        const running p{s.start(program)};
        std::string event;
        char chunk[4096];
        for (std::size_t n; events && (n = std::fread(chunk, 1, sizeof chunk, events)) > 0;) {
            event.append(chunk, n);
        }
        const double ms = std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
        if (events) pclose(events);
        const bool shown = event.find("\"change\": \"new\"") != std::string::npos;
        if (!shown || p.pid <= 0) {
            std::fprintf(stderr, "wayland_bench: no window: %s\n",
                         slurp(s.dir() / "driftwell.err").c_str());
            return 1;
        }
        const std::string pid = std::to_string(p.pid);
        const double first = status(pid, "VmRSS") / 1024;
        // Settled: 2 s of frames with nothing poured, then 5 s weighed.
        pause(2s);
        const double before = cputime(p.pid);
        pause(5s);
        const double perframe = (cputime(p.pid) - before) / (5 * 60);
        launch.push_back(ms);
        firstrss.push_back(first);
        rss.push_back(status(pid, "VmRSS") / 1024);
        threads.push_back(status(pid, "Threads"));
        cpu.push_back(perframe);
        std::printf(
            "launch %d: %.1f ms to the first buffer shown, %.1f MB resident then, %.1f MB "
            "settled, %.0f threads, %.2f ms CPU a frame settled\n",
            r + 1, ms, first, rss.back(), threads.back(), perframe);
        std::fflush(stdout);
    }
    std::printf(
        "wayland_bench summary: scale %d, %d launches, medians: launch to first buffer "
        "%.1f ms, resident %.1f MB at it and %.1f MB settled, %.0f threads, %.2f ms CPU "
        "a frame settled; load %s\n",
        scale, runs, median(launch), median(firstrss), median(rss), median(threads), median(cpu),
        loadavg().c_str());
    return 0;
}
