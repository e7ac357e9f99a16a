#include "loop/pacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

/// A clock that moves only when the pacer sleeps or a frame does its work.
struct fakeclock {
    std::uint32_t now = 0;  ///< ms
    int oversleep = 0;      ///< ms added to every sleep, as a busy system would
    std::vector<int> sleeps;

    explicit fakeclock(std::uint32_t start) : now(start) {}

    pacer make() {
        return pacer([this] { return now; },
                     [this](int ms) {
                         sleeps.push_back(ms);
                         now += static_cast<std::uint32_t>(ms + oversleep);
                     });
    }

    /// Runs n frames, each doing `work` ms before it waits; returns the length
    /// of each frame in ms, from one return of wait() to the next.
    std::vector<int> run(pacer& p, int n, int work = 0) {
        std::vector<int> lengths;
        for (int i = 0; i < n; ++i) {
            const std::uint32_t start = now;
            now += static_cast<std::uint32_t>(work);
            p.wait();
            lengths.push_back(static_cast<std::int32_t>(now - start));
        }
        return lengths;
    }
};

int sum(const std::vector<int>& v) {
    int s = 0;
    for (int x : v) s += x;
    return s;
}

TEST(Pacer, FramesLast161717FromTheMomentItIsMade) {
    fakeclock c(1000);
    pacer p = c.make();
    c.now += 10;  // time between making the pacer and the first frame counts
    EXPECT_EQ(c.run(p, 1), std::vector<int>({6}));
    EXPECT_EQ(c.run(p, 8), std::vector<int>({17, 17, 16, 17, 17, 16, 17, 17}));
    EXPECT_EQ(c.sleeps, std::vector<int>({6, 17, 17, 16, 17, 17, 16, 17, 17}));
}

TEST(Pacer, SixtyFramesTakeExactlyOneSecond) {
    struct row {
        int work;       ///< ms spent in each frame before waiting
        int oversleep;  ///< ms every sleep overruns
    };
    for (const row r : {row{0, 0}, row{5, 0}, row{15, 0}, row{0, 1}, row{10, 1}}) {
        SCOPED_TRACE(testing::Message() << "work " << r.work << " oversleep " << r.oversleep);
        fakeclock c(0);
        c.oversleep = r.oversleep;
        pacer p = c.make();
        const std::vector<int> second = c.run(p, 60, r.work);
        // An overslept frame ends 1 ms late once; the lateness is carried, not added up.
        EXPECT_EQ(sum(second), 1000 + r.oversleep);
        EXPECT_EQ(sum(c.run(p, 3600 - 60, r.work)), 59000);
        EXPECT_EQ(c.now, 60000u + static_cast<std::uint32_t>(r.oversleep));
        EXPECT_EQ(c.sleeps.size(), 3600u) << "every frame waits";
    }
}

TEST(Pacer, LateFrameRestartsTheDeadlineWithoutCatchingUp) {
    fakeclock c(0);
    pacer p = c.make();
    c.run(p, 3);  // now 50, next deadline 66
    ASSERT_EQ(c.now, 50u);

    // A 40 ms frame: shown at once, no sleep, nothing skipped.
    EXPECT_EQ(c.run(p, 1, 40), std::vector<int>({40}));
    EXPECT_EQ(c.sleeps.size(), 3u) << "a late frame must not sleep";
    ASSERT_EQ(c.now, 90u);

    // The next frames are paced from the late one: full-length frames, no burst of short ones.
    EXPECT_EQ(c.run(p, 6), std::vector<int>({17, 17, 16, 17, 17, 16}));
    EXPECT_EQ(c.now, 190u);
}

TEST(Pacer, FrameThatEndsExactlyAtItsDeadlineDoesNotSleep) {
    fakeclock c(0);
    pacer p = c.make();
    EXPECT_EQ(c.run(p, 1, 16), std::vector<int>({16}));
    EXPECT_TRUE(c.sleeps.empty());
    EXPECT_EQ(c.run(p, 2), std::vector<int>({17, 17}));
}

TEST(Pacer, ClockWrapAround) {
    // Start just before the 32-bit millisecond clock wraps, on time and late.
    for (const std::uint32_t start : {0xFFFFFFFFu, 0xFFFFFFF0u, 0xFFFFFC00u}) {
        SCOPED_TRACE(start);
        fakeclock c(start);
        pacer p = c.make();
        const std::vector<int> lengths = c.run(p, 120);
        EXPECT_EQ(sum(lengths), 2000);
        EXPECT_EQ(c.now, start + 2000u);
        for (int ms : c.sleeps) EXPECT_TRUE(ms == 16 || ms == 17) << ms;
    }
    {
        // Deadline 0 just after the wrap, clock already past it: late, not 4 billion ms early.
        fakeclock c(0xFFFFFFF0u);
        pacer p = c.make();
        EXPECT_EQ(c.run(p, 1, 30), std::vector<int>({30}));
        EXPECT_TRUE(c.sleeps.empty());
        EXPECT_EQ(c.run(p, 2), std::vector<int>({17, 17}));
    }
}

// --- paced by a display's callbacks (a web page) -----------------------------

/// A display beating `hz` times a second from ms `start`, each beat's time given
/// `lag` ms late (rounding, or a browser that times its beats loosely).
struct display {
    double hz;
    double start = 0;
    std::function<double(long)> lag = [](long) { return 0.0; };

    /// The time of beat k, ms, wrapping at 2^32 as a real clock does.
    std::uint32_t at(long k) const {
        const double t = std::floor(start + double(k) * 1000 / hz + lag(k));
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(t));
    }
};

/// Asks p once per callback k in [from, to); the callbacks that started a frame.
std::vector<long> callbacks(fakeclock& c, pacer& p, const display& d, long from, long to) {
    std::vector<long> started;
    for (long k = from; k < to; ++k) {
        c.now = d.at(k);
        if (p.due(d.at(k))) started.push_back(k);
    }
    return started;
}

/// How many callbacks apart consecutive frames started, and how often.
std::map<long, int> gaps(const std::vector<long>& started) {
    std::map<long, int> out;
    for (std::size_t i = 1; i < started.size(); ++i) ++out[started[i] - started[i - 1]];
    return out;
}

TEST(PacerDue, SixtyFramesASecondWhateverTheDisplaysRate) {
    // A small lag that wanders from callback to callback, up to 3 ms.
    const auto wobbly = [](long k) { return double((k * 7919) % 31) / 10; };
    struct row {
        double hz;
        double start;
        bool wobble;
        std::set<long> apart;  ///< callbacks between two frames
    };
    const row rows[] = {
        {60, 0, false, {1}},      {60, 5.5, true, {1, 2}}, {59.94, 3, false, {1, 2}},
        {75, 0, false, {1, 2}},   {75, 2.2, true, {1, 2}}, {120, 0, false, {2}},
        {120, 7.1, true, {2}},    {144, 0, false, {2, 3}}, {144, 1.3, true, {2, 3}},
        {240, 0.4, true, {4, 5}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << r.hz << " Hz from " << r.start << " ms" << (r.wobble ? ", wobbly" : ""));
        display d{r.hz, r.start};
        if (r.wobble) d.lag = wobbly;
        fakeclock c(d.at(0));
        pacer p = c.make();
        const long minute = std::lround(60 * r.hz);
        const std::vector<long> started = callbacks(c, p, d, 0, minute);
        // Steps of the simulation a minute: 3600, or one a callback for a display
        // a little slower than 60 Hz. (The first callback, at the moment the
        // pacer is made, is a frame early.)
        EXPECT_NEAR(double(started.size()), double(std::min(3600L, minute)), 1.0);
        const std::map<long, int> g = gaps(started);
        for (const auto& [apart, times] : g) {
            EXPECT_TRUE(r.apart.contains(apart))
                << times << " frames " << apart << " callbacks apart";
        }
        if (r.apart.size() == 1) continue;
        // A wobbly lag may skip a callback at 60 Hz now and then, never often.
        if (r.hz == 60) {
            EXPECT_LE(g.count(2) ? g.at(2) : 0, 2);
        }
        EXPECT_TRUE(c.sleeps.empty()) << "due() never sleeps";
    }
}

TEST(PacerDue, AfterTheDisplayStoppedCallingItRestartsWithoutABurst) {
    // A hidden page gets no callbacks; when it shows again, the frames go on at
    // 60 a second from then, not in a rush to make up the time it was away.
    for (const double hz : {60.0, 144.0}) {
        SCOPED_TRACE(testing::Message() << hz << " Hz");
        display d{hz, 0};
        fakeclock c(0);
        pacer p = c.make();
        const long second = std::lround(hz);
        ASSERT_NEAR(double(callbacks(c, p, d, 0, second).size()), 60, 1);
        const long back = second + 5 * second;  // 5 s without a callback
        const std::vector<long> after = callbacks(c, p, d, back, back + second);
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.front(), back) << "the first callback back draws a frame";
        EXPECT_NEAR(double(after.size()), 60, 1);
        for (std::size_t i = 1; i < after.size(); ++i) {
            EXPECT_GE(d.at(after[i]) - d.at(after[i - 1]), 13u) << "frame " << i;
        }
    }
}

TEST(PacerDue, ALongFrameIsNotMadeUp) {
    // A frame whose work outlasts two slots delays the next callback; the one
    // after it is paced from then, one frame a slot.
    display d{60, 0};
    fakeclock c(0);
    pacer p = c.make();
    ASSERT_EQ(callbacks(c, p, d, 1, 11).size(), 10u);
    EXPECT_TRUE(p.due(d.at(13)));  // the two beats between were missed
    // Frames from here at 60 Hz: one each beat, whatever the lateness left, and
    // never two for one beat.
    int shown = 0;
    for (long k = 14; k < 74; ++k) {
        shown += p.due(d.at(k));
        EXPECT_FALSE(p.due(d.at(k))) << "asked again for the same beat, " << d.at(k);
    }
    EXPECT_NEAR(shown, 60, 1);
}

TEST(PacerDue, AcrossTheClocksWrap) {
    display d{120, 0xFFFFF000u};
    fakeclock c(d.at(0));
    pacer p = c.make();
    const std::vector<long> started = callbacks(c, p, d, 0, 1200);
    EXPECT_NEAR(double(started.size()), 600, 1);
    EXPECT_EQ(gaps(started), (std::map<long, int>{{2, static_cast<int>(started.size()) - 1}}));
}

}  // namespace
