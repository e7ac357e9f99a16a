// sweep_bench: the simulation sweep against the literal sweep, timed in
// alternation on the states a user makes, each checked bit for bit.
//
//   sweep_bench [--rounds N] [--state NAME]... [--cpu] [--profile NAME [SECONDS]]
//
// --rounds N        timing rounds per state (default 41)
// --state NAME      only this state (may be given more than once)
// --cpu             time with the thread's CPU clock rather than the wall
//                   clock: on a shared machine, time spent waiting for a core
//                   then no longer counts (the caches others disturb still do)
// --profile NAME    only the library's sweep on that state, over and over for
//                   SECONDS (default 10), for perf record; prints nothing else
//
// Every state is reached the way the program reaches it: each frame pours one
// particle at the pointer with Create(x, y, 1, 2, 0) while pouring, pulls every
// particle in store order while pulling, then sweeps. A round restores the
// store as it was one frame before the state, plays that frame untimed (so
// whatever the sweep keeps between frames is as warm as in the program), then
// times the sweep of the next `timed` frames. The library's and the literal
// round of each state take turns, the first of the two changing every round,
// so that a change of clock speed on a shared machine falls on both alike.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oracle/oracle.h"
#include "sim/pull.h"
#include "sim/store.h"
#include "sim/sweep.h"
#include "sim/verlet.h"

namespace {

using stopwatch = std::chrono::steady_clock;

bool cpuclock = false;  ///< --cpu

/// Now, us, by the clock chosen.
double now() {
    if (cpuclock) {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
    }
    return std::chrono::duration<double, std::micro>(stopwatch::now().time_since_epoch()).count();
}

constexpr int cap = 1000;    ///< the program pours no more than this
constexpr int timed = 4;     ///< frames timed per round
constexpr int checked = 60;  ///< frames compared bit for bit before timing

/// What the user does in one frame.
struct gesture {
    bool pour = false;
    float px = 0, py = 0;  ///< where a particle is poured, px
    bool pull = false;
    float qx = 0, qy = 0;  ///< the pointer pulled towards, px
};
using script = std::function<gesture(long frame)>;

/// One frame as the program plays it: pour, pull, then the sweep given.
template <class sweeper>
void play(store& s, const gesture& in, sweeper sw) {
    if (in.pour && s.vcount < cap) verlet::Create(s, in.px, in.py, 1, 2, 0);
    if (in.pull) {
        for (int i = 0; i < s.vcount; ++i) pull(*s.verlets[i], in.qx, in.qy);
    }
    sw(s);
}

void library(store& s) {
    sweep(s);
}
void literal(store& s) {
    oracle::sweep(s);
    oracle::unmark(s);  // as the drawing sweep does
}

// The pointer's paths, frame by frame.

/// The heap of the earlier benchmark: a pointer jumping across the floor's
/// width and over seven heights, one particle a frame for `cap` frames.
gesture across(long t) {
    gesture in;
    if (t < cap) {
        in.pour = true;
        in.px = float((t * 37) % 1100) - 30;
        in.py = 400 + float(t % 7) * 30;
    }
    return in;
}
/// The same over 400 px in the middle: a deeper heap.
gesture narrow(long t) {
    gesture in;
    if (t < cap) {
        in.pour = true;
        in.px = 312 + float((t * 37) % 400);
        in.py = 400 + float(t % 7) * 30;
    }
    return in;
}
/// Held still at one place. Nothing then ever pushes a particle sideways, so
/// they all stay on one vertical line: a column that boils rather than a heap.
gesture still(long t) {
    gesture in;
    in.pour = t < cap;
    in.px = 512;
    in.py = 300;
    return in;
}
/// frame_bench's pour: swept to and fro across the width at y = 150, about
/// 8 px a frame.
gesture sweeping(long t) {
    constexpr long turn = 240;  // frames there and back
    const long k = t % turn;
    const double u = k < turn / 2 ? double(k) / (turn / 2) : double(turn - k) / (turn / 2);
    gesture in;
    in.pour = t < cap;
    in.px = float(40 + std::lround(944 * u));
    in.py = 150;
    return in;
}
constexpr long rest = 500;  ///< frames the poured heap rests before it is pulled
/// `across`, rested, then pulled towards a pointer held still from frame
/// cap + rest until frame `until`.
script held(long until) {
    return [until](long t) {
        gesture in = across(t);
        if (t >= cap + rest && t < until) {
            in.pull = true;
            in.qx = 512;
            in.qy = 400;
        }
        return in;
    };
}
/// `across`, rested, then pulled towards a pointer circling as in
/// frame_bench's pull phase (radius 200 px about (512, 450), a turn every 3 s).
gesture circling(long t) {
    gesture in = across(t);
    if (t >= cap + rest) {
        constexpr double pi = 3.14159265358979323846;
        const double a = 2 * pi * double(t - cap - rest) / 180;
        in.pull = true;
        in.qx = float(512 + std::lround(200 * std::cos(a)));
        in.qy = float(450 + std::lround(200 * std::sin(a)));
    }
    return in;
}

/// A state: the store after `frames` frames of `play`.
struct state {
    const char* name;
    const char* what;
    script path;
    long frames;
};

std::vector<state> states() {
    return {
        {"settled", "poured across the floor, 1500 frames after the last pour", across, cap + 1500},
        {"moving", "poured across the floor, 800 frames after the last pour", across, cap + 800},
        {"dense", "poured over 400 px, 200 frames after the last pour", narrow, cap + 200},
        {"point", "poured with the pointer held still, 100 frames after the last pour", still,
         cap + 100},
        {"blob", "the heap pulled to a still pointer for 300 frames", held(cap + rest + 1000),
         cap + rest + 300},
        {"released", "the blob, 30 frames after the pull ends", held(cap + rest + 300),
         cap + rest + 330},
        {"circling", "the heap pulled by a circling pointer for 300 frames", circling,
         cap + rest + 300},
        {"midpour", "mid-pour: 700 poured from a pointer sweeping at y = 150", sweeping, 700},
    };
}

/// Copies every particle of `from` into `to`, reusing `to`'s records.
void copy(const store& from, store& to) {
    for (int i = 0; i < from.vcount; ++i) {
        if (to.verlets[i]) {
            *to.verlets[i] = *from.verlets[i];
        } else {
            to.verlets[i] = std::make_unique<verlet>(*from.verlets[i]);
        }
    }
    for (int i = from.vcount; i < to.vcount; ++i) to.verlets[i].reset();
    to.vcount = from.vcount;
}

/// The first particle that differs in any bit, or -1.
int differs(const store& a, const store& b) {
    if (a.vcount != b.vcount) return 0;
    for (int i = 0; i < a.vcount; ++i) {
        if (std::memcmp(a.verlets[i].get(), b.verlets[i].get(), sizeof(verlet)) != 0) return i;
    }
    return -1;
}

/// Mean and largest displacement of the last frame, px.
void motion(const store& s, double& mean, double& most) {
    mean = most = 0;
    for (int i = 0; i < s.vcount; ++i) {
        const verlet& v = *s.verlets[i];
        const double m = std::hypot(double{v.x} - v.ox, double{v.y} - v.oy);
        mean += m;
        most = std::max(most, m);
    }
    if (s.vcount > 0) mean /= s.vcount;
}

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

/// A state ready to be timed: the store one frame before it.
struct prepared {
    const state& st;
    store before;

    explicit prepared(const state& s) : st(s) {
        for (long t = 0; t + 1 < st.frames; ++t) play(before, st.path(t), library);
    }

    /// Restores the store, plays the frame before the state untimed, then
    /// plays `frames` more; the mean time of their sweeps, us.
    template <class sweeper>
    double round(store& s, sweeper sw, int frames) const {
        copy(before, s);
        play(s, st.path(st.frames - 1), sw);
        double us = 0;
        for (int f = 0; f < frames; ++f) {
            play(s, st.path(st.frames + f), [&](store& x) {
                const double t0 = now();
                sw(x);
                us += now() - t0;
            });
        }
        return us / frames;
    }

    /// Both sweeps from the state for `frames` frames, compared after each.
    bool identical(int frames) const {
        store a, b;
        copy(before, a);
        copy(before, b);
        for (long t = st.frames - 1; t < st.frames + frames; ++t) {
            play(a, st.path(t), library);
            play(b, st.path(t), literal);
            if (const int i = differs(a, b); i >= 0) {
                std::printf("%s: particle %d differs at frame %ld\n", st.name, i, t);
                return false;
            }
        }
        return true;
    }
};

int profile(const state& st, double seconds) {
    const prepared p(st);
    store s;
    const auto end = stopwatch::now() + std::chrono::duration<double>(seconds);
    while (stopwatch::now() < end) p.round(s, library, timed);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 41;
    std::vector<std::string> only;
    std::string profiled;
    double seconds = 10;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--state" && i + 1 < argc) {
            only.emplace_back(argv[++i]);
        } else if (a == "--cpu") {
            cpuclock = true;
        } else if (a == "--profile" && i + 1 < argc) {
            profiled = argv[++i];
            if (i + 1 < argc && argv[i + 1][0] != '-') seconds = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: sweep_bench [--rounds N] [--state NAME]... [--cpu] "
                         "[--profile NAME [SECONDS]]\n");
            return 2;
        }
    }
    const std::vector<state> all = states();
    if (!profiled.empty()) {
        for (const state& st : all) {
            if (profiled == st.name) return profile(st, seconds);
        }
        std::fprintf(stderr, "sweep_bench: no state named %s\n", profiled.c_str());
        return 2;
    }

    std::printf(
        "%d rounds a state; a round times %d frames' sweeps by the %s clock; medians over the "
        "rounds\n\n",
        rounds, timed, cpuclock ? "thread's CPU" : "wall");
    std::printf("%-9s %5s %6s %6s  %10s %10s %7s  %s\n", "state", "parts", "mean", "most",
                "literal ms", "library ms", "ratio", "checked");
    bool allsame = true;
    for (const state& st : all) {
        if (!only.empty() && std::find(only.begin(), only.end(), st.name) == only.end()) continue;
        const prepared p(st);
        const bool same = p.identical(checked);
        allsame = allsame && same;

        store a, b;
        std::vector<double> fast, slow, ratio;
        for (int r = 0; r < rounds; ++r) {
            double lib, lit;
            if (r % 2 == 0) {
                lib = p.round(a, library, timed);
                lit = p.round(b, literal, timed);
            } else {
                lit = p.round(b, literal, timed);
                lib = p.round(a, library, timed);
            }
            if (differs(a, b) >= 0) {
                std::printf("%s: the two sweeps differ after round %d\n", st.name, r);
                allsame = false;
            }
            fast.push_back(lib);
            slow.push_back(lit);
            ratio.push_back(lit / lib);
        }
        double mean, most;
        motion(a, mean, most);
        std::printf("%-9s %5d %6.3f %6.2f  %10.3f %10.3f %6.1fx  %s\n", st.name, a.vcount, mean,
                    most, median(slow) / 1e3, median(fast) / 1e3, median(ratio),
                    same ? "bit-identical" : "DIFFERENT");
    }
    std::printf(
        "\nmean, most: displacement over the last timed frame, px/frame.\n"
        "checked: both sweeps over %d frames from the state, every particle compared\n"
        "after each frame (and after every round).\n",
        checked);
    std::printf("\nstates:\n");
    for (const state& st : all) {
        if (only.empty() || std::find(only.begin(), only.end(), st.name) != only.end())
            std::printf("  %-9s %s\n", st.name, st.what);
    }
    return allsame ? 0 : 1;
}
