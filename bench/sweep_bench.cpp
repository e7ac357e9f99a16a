// Measures one simulation sweep over a settled heap of 1000 particles, against
// the literal sweep the tests keep, and checks both give identical particles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "oracle.h"
#include "store.h"
#include "sweep.h"
#include "verlet.h"

namespace {

/// 1000 particles poured across the floor and left to settle for 25 s of frames.
const store& heap() {
    static const store settled = [] {
        store s;
        for (int i = 0; i < 1000; ++i) {
            verlet::Create(s, float((i * 37) % 1100) - 30, 400 + float(i % 7) * 30, 1, 2, 0);
            sweep(s);
        }
        for (int i = 0; i < 1500; ++i) sweep(s);
        return s;
    }();
    return settled;
}

void copy(const store& from, store& to) {
    to.vcount = from.vcount;
    for (int i = 0; i < from.vcount; ++i)
        to.verlets[i] = std::make_unique<verlet>(*from.verlets[i]);
}

void BM_sweep(benchmark::State& state) {
    store s;
    copy(heap(), s);
    for (auto _ : state) {
        sweep(s);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_sweep)->Unit(benchmark::kMicrosecond);

void BM_literal(benchmark::State& state) {
    store s;
    copy(heap(), s);
    for (auto _ : state) {
        oracle::sweep(s);
        oracle::unmark(s);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_literal)->Unit(benchmark::kMicrosecond);

/// Frames over which both sweeps must agree bit for bit.
constexpr int checked = 600;

bool identical() {
    store a, b;
    copy(heap(), a);
    copy(heap(), b);
    for (int f = 0; f < checked; ++f) {
        sweep(a);
        oracle::sweep(b);
        oracle::unmark(b);
        for (int i = 0; i < a.vcount; ++i) {
            if (std::memcmp(a.verlets[i].get(), b.verlets[i].get(), sizeof(verlet)) != 0) {
                std::printf("particle %d differs at frame %d\n", i, f);
                return false;
            }
        }
    }
    return true;
}

/// Times both sweeps in alternation, a few sweeps of each per round, so that a
/// change of clock speed on a shared machine falls on both alike. Returns the
/// medians over the rounds: library us, literal us, and the ratio.
struct alternation {
    double fast, slow, ratio;
};
alternation alternate(int rounds) {
    using clock = std::chrono::steady_clock;
    store a, b;
    copy(heap(), a);
    copy(heap(), b);
    std::vector<double> fast, slow, ratio;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = clock::now();
        for (int k = 0; k < 20; ++k) sweep(a);
        auto t1 = clock::now();
        for (int k = 0; k < 3; ++k) {
            oracle::sweep(b);
            oracle::unmark(b);
        }
        auto t2 = clock::now();
        fast.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / 20);
        slow.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count() / 3);
        ratio.push_back(slow.back() / fast.back());
    }
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    return {median(fast), median(slow), median(ratio)};
}

/// Keeps each benchmark's mean time per iteration so main can print the ratio.
class reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> us;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                us[r.benchmark_name()] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const bool same = identical();
    std::printf("sweep vs literal over %d frames of the settled heap: %s\n", checked,
                same ? "bit-identical" : "DIFFERENT");
    reporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    const double fast = rep.us["BM_sweep"], slow = rep.us["BM_literal"];
    if (fast > 0 && slow > 0) {
        std::printf("sweep %.1f us, literal %.1f us, %.1fx faster\n", fast, slow, slow / fast);
    }
    const alternation alt = alternate(60);
    std::printf(
        "in alternation, medians of 60 rounds: sweep %.1f us, literal %.1f us, %.1fx faster\n",
        alt.fast, alt.slow, alt.ratio);
    benchmark::Shutdown();
    return same ? 0 : 1;
}
