#include "pacer.h"

#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace
