// The simulation sweep: against the literal oracle, and as physics.
#include "sim/sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "oracle/oracle.h"
#include "sim/pair.h"
#include "sim/pull.h"
#include "sim/store.h"
#include "sim/sweeper.h"
#include "sim/verlet.h"

namespace {

/// Bitwise equality of every field, so -0/+0 and NaN payloads count too.
::testing::AssertionResult same(const store& a, const store& b) {
    if (a.vcount != b.vcount) return ::testing::AssertionFailure() << "vcount differs";
    for (int i = 0; i < a.vcount; ++i) {
        if (std::memcmp(a.verlets[i].get(), b.verlets[i].get(), sizeof(verlet)) != 0) {
            const verlet& p = *a.verlets[i];
            const verlet& q = *b.verlets[i];
            return ::testing::AssertionFailure()
                   << "particle " << i << ": (" << p.x << ", " << p.y << ") old (" << p.ox << ", "
                   << p.oy << ") done " << p.done << " vs (" << q.x << ", " << q.y << ") old ("
                   << q.ox << ", " << q.oy << ") done " << q.done;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(Sweep, OneParticleTakesOnlyItsStep) {
    store s;
    verlet::Create(s, 100, 300, 1, 2, 0);
    sweep(s);
    EXPECT_EQ(s.verlets[0]->y, 296.05f);
    EXPECT_EQ(s.verlets[0]->done, 0);
}

TEST(Sweep, InterleavesStepsAndPairsInStoreOrder) {
    store s, t;
    const float pos[][2] = {{100, 100}, {110, 104}, {96, 112}, {300, 300}};
    for (auto [x, y] : pos) {
        verlet::Create(s, x, y, 1, 2, 0);
        verlet::Create(t, x, y, 1, 2, 0);
    }
    sweep(s);

    // By hand: each particle's step, then its pairs with the later ones.
    verlet& a = *t.verlets[0];
    verlet& b = *t.verlets[1];
    verlet& c = *t.verlets[2];
    verlet& d = *t.verlets[3];
    a.update();
    pair(a, b);
    pair(a, c);
    pair(a, d);
    b.update();
    pair(b, c);
    pair(b, d);
    c.update();
    pair(c, d);
    d.update();
    EXPECT_TRUE(same(s, t));
}

TEST(Sweep, PinnedParticleStaysButStillPushesAndIsMarked) {
    store s;
    verlet::Create(s, 500, 700, 1, 2, 1);
    verlet* free = verlet::Create(s, 510, 700, 1, 2, 0);
    store t;
    verlet::Create(t, 500, 700, 1, 2, 1);
    verlet::Create(t, 510, 700, 1, 2, 0);
    sweep(s);
    oracle::sweep(t);
    EXPECT_EQ(t.verlets[0]->done, 1);
    oracle::unmark(t);
    EXPECT_TRUE(same(s, t));
    EXPECT_EQ(s.verlets[0]->x, 500.0f);
    EXPECT_EQ(s.verlets[0]->y, 700.0f);
    EXPECT_GT(free->x, 510.0f) << "pushed away by the pinned particle";
}

TEST(Sweep, AParticleAlreadyMarkedIsNotPaired) {
    store s, t;
    for (store* st : {&s, &t}) {
        verlet::Create(*st, 100, 100, 1, 2, 0);
        verlet::Create(*st, 105, 100, 1, 2, 0)->done = 1;
    }
    sweep(s);
    oracle::sweep(t);
    oracle::unmark(t);
    EXPECT_TRUE(same(s, t));
    EXPECT_EQ(s.verlets[1]->x, 105.0f) << "its own step only, no push";
}

/// Seeded random pouring, pulling and pinning, applied alike to two stores.
struct scenario {
    std::mt19937 rng;
    int cap;
    bool held;  ///< the pointer never moves: every particle is poured on one vertical line
    float px = 512, py = 300;

    scenario(unsigned seed, int c, bool h = false) : rng(seed), cap(c), held(h) {}

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    void frame(store& lib, store& ref) {
        // The pointer wanders, sometimes outside the window, sometimes stays put.
        if (!held && pick(0, 3) != 0) {
            px = std::clamp(px + pick(-40, 40), -50.0f, 1080.0f);
            py = std::clamp(py + pick(-40, 40), -50.0f, 820.0f);
        }
        if (lib.vcount < cap && pick(0, 9) != 0) {
            const int fixed = pick(0, 49) == 0;
            verlet::Create(lib, px, py, 1, 2, fixed);
            verlet::Create(ref, px, py, 1, 2, fixed);
        }
        if (pick(0, 7) == 0) {
            for (int i = 0; i < lib.vcount; ++i) {
                pull(*lib.verlets[i], px, py);
                oracle::pull(*ref.verlets[i], px, py);
            }
        }
        sweep(lib);
        oracle::sweep(ref);
        oracle::unmark(ref);
    }
};

TEST(Sweep, MatchesTheLiteralSweepBitForBit) {
    const struct {
        unsigned seed;
        int cap;
        int frames;
        bool held;
    } runs[] = {
        {1, 60, 3000, false}, {2, 400, 2000, false}, {3, 1000, 1600, false}, {8, 600, 1500, true}};
    for (const auto& r : runs) {
        scenario sc(r.seed, r.cap, r.held);
        store lib, ref;
        for (int f = 0; f < r.frames; ++f) {
            sc.frame(lib, ref);
            ASSERT_TRUE(same(lib, ref)) << "seed " << r.seed << ", frame " << f;
        }
        EXPECT_EQ(lib.vcount, r.cap);
    }
}

// Each store keeps what its sweeps learnt of where its particles are; two
// stores swept in turn, one large and one small, with marks set now and then,
// must each still match the literal sweep.
TEST(Sweep, StoresSweptInTurnStayIndependent) {
    scenario big(4, 300), small(5, 40);
    store biglib, bigref, smalllib, smallref;
    for (int f = 0; f < 800; ++f) {
        if (f % 50 == 49) {
            const int i = big.pick(0, biglib.vcount - 1);
            biglib.verlets[i]->done = bigref.verlets[i]->done = 1;
        }
        big.frame(biglib, bigref);
        ASSERT_TRUE(same(biglib, bigref)) << "large store, frame " << f;
        small.frame(smalllib, smallref);
        ASSERT_TRUE(same(smalllib, smallref)) << "small store, frame " << f;
    }
}

// What a store's sweeps keep moves with the store; a store without it starts
// afresh, and one given back cells that are stale by many frames mends them.
TEST(Sweep, KeptCellsMoveWithTheStoreAndStaleOnesAreMended) {
    scenario sc(6, 200);
    store lib, ref;
    auto run = [&](store& s, int frames, const char* what) {
        for (int f = 0; f < frames; ++f) {
            sc.frame(s, ref);
            ASSERT_TRUE(same(s, ref)) << what << ", frame " << f;
        }
    };
    run(lib, 300, "before the move");
    store moved = std::move(lib);
    run(moved, 100, "moved");
    sweeper taken = std::move(moved.sweeping);
    run(moved, 100, "without its cells");
    moved.sweeping = std::move(taken);
    run(moved, 100, "with stale cells");
}

// A particle is clamped at its own step; pairs later in the same sweep may push
// it on by a little, which its next step takes back. So the bounds hold to within
// a couple of pixels after any sweep.
constexpr double slack = 3.0;  ///< px

struct heap {
    double meany = 0;     ///< mean height, px
    double meanmove = 0;  ///< mean displacement of the last frame, px
    double maxmove = 0;   ///< largest displacement of the last frame, px
};

heap measure(const store& s) {
    heap h;
    for (int i = 0; i < s.vcount; ++i) {
        const verlet& v = *s.verlets[i];
        const double m = std::hypot(double{v.x} - v.ox, double{v.y} - v.oy);
        h.meany += v.y;
        h.meanmove += m;
        h.maxmove = std::max(h.maxmove, m);
    }
    h.meany /= s.vcount;
    h.meanmove /= s.vcount;
    return h;
}

TEST(Sweep, KeepsEveryParticleInsideAndAPouredHeapSettles) {
    store s;
    int frame = 0;
    auto step = [&] {
        sweep(s);
        ++frame;
        for (int i = 0; i < s.vcount; ++i) {
            const verlet& v = *s.verlets[i];
            ASSERT_TRUE(v.x >= -slack && v.x <= 1024 + slack) << "frame " << frame << " x " << v.x;
            ASSERT_TRUE(v.y >= -slack && v.y <= floorat(v.x) + slack)
                << "frame " << frame << " y " << v.y;
        }
    };
    // Pour 1000 particles from a pointer sweeping past both walls.
    for (int i = 0; i < 1000; ++i) {
        verlet::Create(s, float((i * 37) % 1100) - 30, 400 + float(i % 7) * 30, 1, 2, 0);
        step();
    }
    const heap poured = measure(s);
    for (int i = 0; i < 1500; ++i) step();
    const heap settled = measure(s);
    for (int i = 0; i < 500; ++i) step();
    const heap later = measure(s);

    // The heap stops flowing: its mean height holds still, and what motion is
    // left is a shimmer far smaller than the pouring's.
    EXPECT_NEAR(later.meany, settled.meany, 0.5);
    EXPECT_GT(settled.meany, 700);
    EXPECT_LT(later.meanmove, poured.meanmove / 4);
    EXPECT_LT(later.meanmove, 0.25);
    EXPECT_LT(later.maxmove, 2.0);
}

TEST(Pull, AddsAFifthOfAPixelTowardsThePoint) {
    store s;
    verlet* v = verlet::Create(s, 100, 100, 1, 2, 0);
    v->oy = 100;         // at rest
    pull(*v, 130, 140);  // 3-4-5 triangle
    EXPECT_NEAR(v->ox, 100 - 0.12f, 1e-5f);
    EXPECT_NEAR(v->oy, 100 - 0.16f, 1e-5f);
    EXPECT_EQ(v->x, 100.0f);
}

TEST(Pull, LeavesAParticleAtThePointAlone) {
    store s;
    verlet* v = verlet::Create(s, 100, 100, 1, 2, 0);
    pull(*v, 100, 100);
    EXPECT_EQ(v->ox, 100.0f);
    EXPECT_EQ(v->oy, 104.0f);
    v->update();
    EXPECT_EQ(v->x, 100.0f);
    EXPECT_EQ(v->y, 96.05f);
}

}  // namespace
