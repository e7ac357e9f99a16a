// frame_bench's figures: one sample a frame, and the medians, 99th percentiles
// and late frames of a stretch of them, printed as one row. The desktop's
// frame_bench and the browser's print the same table.
#pragma once

#include <cstddef>
#include <vector>

constexpr double slot = 1000.0 / 60;  ///< ms, one frame's share of a second

/// One frame's times, ms.
struct sample {
    double sim = 0;      ///< the frame's start to the end of the sweep: clear, pour, pull, sweep
    double drawing = 0;  ///< the particles and the counters
    double present = 0;  ///< the present() call
    double work = 0;     ///< the frame's start to the end of present(), less the pacer's sleep
    double input = 0;    ///< inside the input queries (part of sim and drawing); < 0 untimed
    double cpu = 0;      ///< process CPU time since the previous frame ended; < 0 unknown
    int particles = 0;   ///< in the store when the frame ended
    int nonfinite = 0;   ///< of those, with a position that is not finite
    int outside = 0;     ///< of those, outside the world
    float beyond = 0;    ///< how far the farthest of those lay outside it, px
};

/// The q-quantile of v by nearest rank; 0 for none.
double quantile(std::vector<double> v, double q);

struct figures {
    long frames = 0;
    int particles = 0;  ///< at the stretch's end
    double sim50 = 0, sim99 = 0, draw50 = 0, draw99 = 0, pres50 = 0, pres99 = 0;
    double dp50 = 0, dp99 = 0;  ///< drawing + present
    double work50 = 0, work99 = 0;
    double in50 = 0;   ///< input queries; < 0 untimed
    long late = 0;     ///< frames whose work outran the slot
    double cpu = 0;    ///< mean ms a frame; < 0 unknown
    double xcpu = -1;  ///< the X server's, mean ms a frame; < 0 unknown
};

/// The figures of samples [from, to) of `all`.
figures summarise(const std::vector<sample>& all, std::size_t from, std::size_t to);

/// The table's heading, and one row of it.
void printheader();
void printrow(const char* name, const figures& f);
