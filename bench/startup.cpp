// startup_bench: the real program launched again and again, timed from the
// launch to its first frame on the screen, and weighed (resident memory,
// threads, CPU time) there; then once more poured to the particle cap, and its
// CPU time and the X server's measured over frames of the settled heap and of
// a pull, with no instruments inside it. Needs an X11 display on this machine;
// bench/xvfb-run gives it a private Xvfb.
//
//   startup_bench [--runs N] [--cap SECONDS] [--scale K] [PROGRAM]
//
// --runs N       launches to time (default 10); each ends with SIGTERM once its
//                first frame is shown
// --cap S        then one more launch that pours (xdotool, the pointer sweeping
//                across the width at y = 150 as frame_bench's script has it) until
//                the store is full, lets go, waits 5 s, and is weighed after S
//                seconds more (its CPU time over those S seconds, at 60 frames a
//                second, is the settled heap's); then the right button is held
//                for S seconds while the pointer circles (default 10; 0 leaves
//                it all out)
// --scale K      the whole scale the program opens at on this display (Xft.dpi
//                96 K, as bench/xvfb-run --screen WxH@DPI sets it; default 1),
//                with no window manager: where its window lies and how large
//                the count "0" is drawn
// PROGRAM        the program to launch (default: the driftwell of this build)
//
// The first frame is the one that shows the count "0" in white at (1, 1): the
// screen is read back (GetImage) every millisecond from the launch on, where
// the window's corner lies (place() for the screen at that scale).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/proc.h"
#include "images/font.h"
#include "view/placement.h"

namespace {

using stopwatch = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int areaw = 1024;  ///< the drawing area, px
constexpr int areah = 768;

double ms(stopwatch::time_point a, stopwatch::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

/// What /proc says of process pid.
struct weight {
    double rss = -1;  ///< VmRSS, MB
    int threads = -1;
    double cpu = -1;                 ///< user and system time so far, ms
    std::vector<std::string> names;  ///< its threads' names
};

weight weigh(pid_t pid) {
    weight w;
    const std::string id = std::to_string(pid), proc = "/proc/" + id;
    const double kb = status(id, "VmRSS");
    w.rss = kb < 0 ? -1 : kb / 1024;
    w.threads = static_cast<int>(status(id, "Threads"));
    w.cpu = cputime(pid);
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(proc + "/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name)) w.names.push_back(name);
    }
    return w;
}

/// The screen, read back over an X connection of the bench's own.
class readback {
public:
    explicit readback(int scale) : k_(scale) {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_)) return;
        const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        root_ = s->root;
        monitor m;
        m.scale = scale;
        m.usable = {0, 0, s->width_in_pixels, s->height_in_pixels};
        const placement p = place(m);
        left_ = p.x;
        top_ = p.y;
        ok_ = p.scale == scale;  // the screen has room for the window at that scale
    }
    ~readback() { xcb_disconnect(c_); }
    bool ok() const { return ok_; }
    int left() const { return left_; }
    int top() const { return top_; }
    int scale() const { return k_; }
    /// Screen px of area px (x, y).
    int x(int ax) const { return left_ + k_ * ax; }
    int y(int ay) const { return top_ + k_ * ay; }

    /// Whether the drawing area shows the count "0" in white at (1, 1), and
    /// black around it.
    bool firstframe() {
        // Area px, and screen px at scale k: each area px a k x k block.
        constexpr int w = font::cellw + 2, h = font::cellh + 2;
        const int sw = w * k_, sh = h * k_;
        xcb_get_image_reply_t* r = xcb_get_image_reply(
            c_,
            xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(left_),
                          static_cast<std::int16_t>(top_), static_cast<std::uint16_t>(sw),
                          static_cast<std::uint16_t>(sh), ~0u),
            nullptr);
        if (!r) return false;
        bool yes = xcb_get_image_data_length(r) == sw * sh * 4;
        const std::uint8_t* zero = font::glyph('0');
        const auto* px = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(r));
        for (int y = 0; yes && y < sh; ++y) {
            for (int x = 0; yes && x < sw; ++x) {
                const int ax = x / k_, ay = y / k_;
                const bool in = ax >= 1 && ax <= font::cellw && ay >= 1 && ay <= font::cellh;
                const bool set = in && (zero[ay - 1] & (0x80 >> (ax - 1)));
                yes = (px[y * sw + x] & 0xffffff) == (set ? 0xffffffu : 0u);
            }
        }
        std::free(r);
        return yes;
    }

private:
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    int k_;
    int left_ = 0, top_ = 0;
    bool ok_ = false;
};

pid_t launch(const std::string& program) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        execl(program.c_str(), "driftwell", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

void end(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

/// A launch up to its first frame; nothing if it did not come within 10 s.
struct started {
    pid_t pid = -1;
    double first = 0;  ///< ms from the launch to the first frame seen
    weight w;          ///< there
};
std::optional<started> start(readback& s, const std::string& program) {
    started out;
    const auto t0 = stopwatch::now();
    out.pid = launch(program);
    if (out.pid < 0) return std::nullopt;
    while (stopwatch::now() - t0 < 10s) {
        if (s.firstframe()) {
            out.first = ms(t0, stopwatch::now());
            out.w = weigh(out.pid);
            return out;
        }
        if (waitpid(out.pid, nullptr, WNOHANG) == out.pid) return std::nullopt;
        std::this_thread::sleep_for(1ms);
    }
    end(out.pid);
    return std::nullopt;
}

bool xdotool(const std::string& args) {
    return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty()      ? 0
           : v.size() % 2 ? v[v.size() / 2]
                          : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}

int usage() {
    std::fprintf(stderr, "usage: startup_bench [--runs N] [--cap SECONDS] [--scale K] [PROGRAM]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 10;
    double cap = 10;
    int scale = 1;
    std::string program = DRIFTWELL_PROGRAM;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
            if (runs < 1) return usage();
        } else if (a == "--cap" && i + 1 < argc) {
            cap = std::atof(argv[++i]);
            if (cap < 0) return usage();
        } else if (a == "--scale" && i + 1 < argc) {
            scale = std::atoi(argv[++i]);
            if (scale < 1 || scale > 8) return usage();
        } else if (!a.empty() && a[0] != '-') {
            program = a;
        } else {
            return usage();
        }
    }
    readback s(scale);
    if (!s.ok()) {
        std::fprintf(stderr,
                     "startup_bench: cannot reach the X server (is DISPLAY set?), or its screen "
                     "has no room for the window at scale %d\n",
                     scale);
        return 1;
    }
    std::printf("startup_bench: %s, %d launches at scale %d; load average %s\n", program.c_str(),
                runs, scale, loadavg().c_str());
    std::printf("%4s %10s %8s %8s %7s\n", "run", "first ms", "cpu ms", "rss MB", "threads");
    std::vector<double> firsts, cpus, rss;
    std::vector<std::string> names;
    for (int r = 1; r <= runs; ++r) {
        const std::optional<started> st = start(s, program);
        if (!st) {
            std::fprintf(stderr, "startup_bench: run %d showed no first frame within 10 s\n", r);
            return 1;
        }
        end(st->pid);
        std::printf("%4d %10.1f %8.1f %8.1f %7d\n", r, st->first, st->w.cpu, st->w.rss,
                    st->w.threads);
        firsts.push_back(st->first);
        cpus.push_back(st->w.cpu);
        rss.push_back(st->w.rss);
        names = st->w.names;
        std::this_thread::sleep_for(200ms);  // the server forgets the window
    }
    std::printf(
        "median: first frame %.1f ms (%.1f to %.1f), cpu %.1f ms, rss %.1f MB; threads: %s\n",
        median(firsts), *std::min_element(firsts.begin(), firsts.end()),
        *std::max_element(firsts.begin(), firsts.end()), median(cpus), median(rss),
        joined(names).c_str());

    weight held;
    double settledcpu = -1, settledx = -1, pullcpu = -1, pullx = -1;  // ms a frame
    if (cap > 0) {
        const std::optional<started> st = start(s, program);
        if (!st) {
            std::fprintf(stderr, "startup_bench: the launch to fill the store showed no frame\n");
            return 1;
        }
        // One particle a frame while the left button is held: 1001 frames fill
        // the store, 16.7 s at 60 frames a second. As frame_bench's script
        // pours: across the width and back every 4 s at y = 150, so that the
        // heap spreads along the floor.
        const int cx = s.x(areaw / 2), cy = s.y(300);
        std::string pouring = "mousemove " + std::to_string(s.x(40)) + " " +
                              std::to_string(s.y(150)) + " mousedown 1";
        for (int i = 0; i < 18 * 20; ++i) {  // 18 s, a move every 50 ms
            const int k = i % 80;
            const double t = k < 40 ? k / 40.0 : (80 - k) / 40.0;
            pouring += " mousemove " + std::to_string(s.x(40 + static_cast<int>(944 * t))) + " " +
                       std::to_string(s.y(150)) + " sleep 0.05";
        }
        const bool poured = xdotool(pouring + " mouseup 1");
        std::this_thread::sleep_for(5s);  // the splash settles
        const long xpid = xserver();
        // CPU a frame over `seconds` of frames at 60 a second, from two readings.
        auto perframe = [&](double a, double b, double seconds) {
            return (b - a) / (seconds * 60);
        };
        const double c0 = weigh(st->pid).cpu, x0 = cputime(xpid);
        std::this_thread::sleep_for(std::chrono::duration<double>(cap));
        held = weigh(st->pid);
        const double x1 = cputime(xpid);
        settledcpu = perframe(c0, held.cpu, cap);
        settledx = xpid > 0 ? perframe(x0, x1, cap) : -1;
        // The right button held while the pointer circles (radius 200 area
        // px, a turn every 3 s), moved every 50 ms.
        const int k = s.scale();
        std::string circling =
            "mousemove " + std::to_string(cx) + " " + std::to_string(cy + 150 * k) + " mousedown 3";
        const int moves = static_cast<int>(cap * 20);
        for (int i = 0; i < moves; ++i) {
            const double a = 2 * 3.14159265358979 * i / 60;
            circling += " mousemove " +
                        std::to_string(cx + static_cast<int>(200 * k * std::cos(a))) + " " +
                        std::to_string(cy + 150 * k + static_cast<int>(200 * k * std::sin(a))) +
                        " sleep 0.05";
        }
        const double c2 = weigh(st->pid).cpu, x2 = cputime(xpid);
        const auto t2 = stopwatch::now();
        const bool pulled = xdotool(circling + " mouseup 3");
        const double pulling = ms(t2, stopwatch::now()) / 1000;
        pullcpu = perframe(c2, weigh(st->pid).cpu, pulling);
        pullx = xpid > 0 ? perframe(x2, cputime(xpid), pulling) : -1;
        end(st->pid);
        if (!poured || !pulled) {
            std::fprintf(stderr, "startup_bench: xdotool could not pour or pull\n");
            return 1;
        }
        std::printf(
            "at the cap, settled %.0f s after letting go: rss %.1f MB, %d threads (%s); cpu %.2f "
            "ms a frame, X server %.2f\n",
            5 + cap, held.rss, held.threads, joined(held.names).c_str(), settledcpu, settledx);
        std::printf("pulling for %.1f s: cpu %.2f ms a frame, X server %.2f\n", pulling, pullcpu,
                    pullx);
    }
    std::printf(
        "startup_bench summary: first frame median %.1f ms launch cpu %.1f ms launch rss %.1f MB",
        median(firsts), median(cpus), median(rss));
    if (cap > 0) {
        std::printf(
            " cap rss %.1f MB cap threads %d settled cpu %.2f ms/frame settled xserver %.2f "
            "ms/frame pulling cpu %.2f ms/frame pulling xserver %.2f ms/frame",
            held.rss, held.threads, settledcpu, settledx, pullcpu, pullx);
    }
    std::printf(" load average %s\n", loadavg().c_str());
    return 0;
}
