/*
 * Reduces a stretch of per-frame samples to medians and 99th percentiles and prints them as table
 * rows. summarise gathers each quantity into its own column for quantile, and leaves xcpu at -1
 * for the caller to fill in before printrow. The heading and row formats share column widths, so
 * they must change together.
 */
#include "bench/figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Ranks count from 1: five values at q = 0.5 give ceil(2.5) = 3, hence index 2. The clamp
    // keeps q = 0 from indexing before the start.
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

figures summarise(const std::vector<sample>& all, std::size_t from, std::size_t to) {
    figures f;
    std::vector<double> sim, drawing, present, dp, work, input;
    double cpu = 0;
    // A run stopped early has fewer samples than `to` asks for.
    for (std::size_t i = from; i < to && i < all.size(); ++i) {
        const sample& s = all[i];
        sim.push_back(s.sim);
        drawing.push_back(s.drawing);
        present.push_back(s.present);
        // Summed per frame, because percentiles of two columns do not add up.
        dp.push_back(s.drawing + s.present);
        work.push_back(s.work);
        input.push_back(s.input);
        if (s.work > slot) ++f.late;
        cpu += s.cpu;
        f.particles = s.particles;
        ++f.frames;
    }
    f.sim50 = quantile(sim, 0.5);
    f.sim99 = quantile(sim, 0.99);
    f.draw50 = quantile(drawing, 0.5);
    f.draw99 = quantile(drawing, 0.99);
    f.pres50 = quantile(present, 0.5);
    f.pres99 = quantile(present, 0.99);
    f.dp50 = quantile(dp, 0.5);
    f.dp99 = quantile(dp, 0.99);
    f.work50 = quantile(work, 0.5);
    f.work99 = quantile(work, 0.99);
    f.in50 = quantile(input, 0.5);
    // Samples of -1 throughout average to -1, which printrow shows as a dash.
    f.cpu = f.frames ? cpu / static_cast<double>(f.frames) : 0;
    return f;
}

void printrow(const char* name, const figures& f) {
    // "-" for what was not measured (a page cannot see its process's CPU time,
    // nor has it an X server).
    char cpu[16] = "     -", in[16] = "     -", xcpu[16] = "     -";
    // Six wide like the dash's padding, to keep columns aligned.
    if (f.cpu >= 0) std::snprintf(cpu, sizeof cpu, "%6.2f", f.cpu);
    if (f.in50 >= 0) std::snprintf(in, sizeof in, "%6.2f", f.in50);
    if (f.xcpu >= 0) std::snprintf(xcpu, sizeof xcpu, "%6.2f", f.xcpu);
    std::printf(
        "%-8s %6ld %5d  %6.2f %6.2f  %6.2f %6.2f  %6.2f %6.2f  %6.2f %6.2f  %6.2f %6.2f  %5ld  "
        "%s  %s  %s\n",
        name, f.frames, f.particles, f.sim50, f.sim99, f.draw50, f.draw99, f.pres50, f.pres99,
        f.dp50, f.dp99, f.work50, f.work99, f.late, cpu, in, xcpu);
}

void printheader() {
    std::printf("\n%-8s %6s %5s  %13s  %13s  %13s  %13s  %13s  %5s  %6s  %6s  %6s\n", "phase",
                "frames", "parts", "sim p50 p99", "draw p50 p99", "pres p50 p99", "d+p p50 p99",
                "work p50 p99", "late", "cpu/f", "inp50", "xcpu/f");
}
