// The pair rule between two particles.
#include "sim/pair.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "oracle/oracle.h"
#include "sim/bitcast.h"
#include "sim/pairrule.h"
#include "sim/store.h"
#include "sim/verlet.h"

namespace {

verlet particle(float x, float y, int fixed = 0) {
    store s;
    verlet v = *verlet::Create(s, x, y, 1, 2, fixed);
    return v;
}

TEST(Pair, MovesBothByTheRuleForEachDistance) {
    const struct {
        const char* what;
        float bx, by;    // a is at (100, 100)
        float ax2, ay2;  // a afterwards
        float bx2, by2;  // b afterwards
        float tol;
    } cases[] = {
        {"d = 5, soft push f = -0.15", 103, 104, 99.91f, 99.88f, 103.09f, 104.12f, 1e-4f},
        {"d = 2, core push f = -1.08", 102, 100, 98.92f, 100, 103.08f, 100, 1e-4f},
        {"d = 4.99, core push f ~ -0.9", 104.99f, 100, 99.0993f, 100, 105.8907f, 100, 1e-3f},
        {"d = 19, weak push f = -0.01", 119, 100, 99.99f, 100, 119.01f, 100, 1e-5f},
        {"d = 20, nothing", 120, 100, 100, 100, 120, 100, 0},
        {"d = 22, pull f = 2/180", 122, 100, 100 + 2.0f / 180, 100, 122 - 2.0f / 180, 100, 1e-5f},
        {"d = 24, nothing", 124, 100, 100, 100, 124, 100, 0},
        {"outside the box", 170, 100, 100, 100, 170, 100, 0},
        {"inside the box, d = 64", 150, 140, 100, 100, 150, 140, 0},
    };
    for (const auto& c : cases) {
        verlet a = particle(100, 100);
        verlet b = particle(c.bx, c.by);
        pair(a, b);
        EXPECT_NEAR(a.x, c.ax2, c.tol) << c.what;
        EXPECT_NEAR(a.y, c.ay2, c.tol) << c.what;
        EXPECT_NEAR(b.x, c.bx2, c.tol) << c.what;
        EXPECT_NEAR(b.y, c.by2, c.tol) << c.what;
        EXPECT_EQ(a.ox, 100.0f) << c.what << ": only positions change";
        EXPECT_EQ(b.oy, c.by + 4) << c.what << ": only positions change";
    }
}

TEST(Pair, CoincidentParticlesNudgeBDownEvenWhenPinned) {
    for (int bfixed : {0, 1}) {
        verlet a = particle(300, 400);
        verlet b = particle(300, 400, bfixed);
        pair(a, b);
        EXPECT_EQ(a.x, 300.0f);
        EXPECT_EQ(a.y, 400.0f);
        EXPECT_EQ(b.x, 300.0f);
        EXPECT_EQ(b.y, 401.0f) << "b pinned: " << bfixed;
    }
}

TEST(Pair, PinnedParticlesDoNotMove) {
    verlet a = particle(100, 100, 1);
    verlet b = particle(110, 100);
    pair(a, b);
    EXPECT_EQ(a.x, 100.0f);
    EXPECT_NEAR(b.x, 110.1f, 1e-5f);

    verlet c = particle(100, 100);
    verlet d = particle(110, 100, 1);
    pair(c, d);
    EXPECT_NEAR(c.x, 99.9f, 1e-5f);
    EXPECT_EQ(d.x, 110.0f);
}

TEST(Pair, UsesTheRadiiOfA) {
    verlet a = particle(100, 100);
    verlet b = particle(130, 100);
    b.rad1 = b.rad2 = b.rad3 = 100;  // b's radii are never read
    pair(a, b);
    EXPECT_EQ(a.x, 100.0f);
    EXPECT_EQ(b.x, 130.0f);

    a.rad1 = 40;  // now within a's repulsion: d = 30, f = -(10/40)/5
    pair(a, b);
    EXPECT_NEAR(a.x, 99.95f, 1e-5f);
    EXPECT_NEAR(b.x, 130.05f, 1e-5f);
}

// Two particles one straight above the other (a pointer held still pours a
// column of them) take a road without the square root and the division; it
// must give the literal rule's particles bit for bit, whichever is above,
// whichever is pinned, at every distance band, signed zeros included.
TEST(Pair, OneStraightAboveTheOtherMatchesTheLiteralRule) {
    const float offsets[] = {0.75f, 2, 4.99f, 5, 12.5f, 19.999f, 20, 21, 23.99f, 24, 30, 59.5f};
    const float columns[] = {512, 0, -0.0f, 1024};
    for (float x : columns) {
        for (float off : offsets) {
            for (float sign : {1.0f, -1.0f}) {
                for (int fixed = 0; fixed < 4; ++fixed) {
                    verlet a = particle(x, 400, fixed & 1);
                    verlet b = particle(x, 400 + sign * off, (fixed >> 1) & 1);
                    verlet c = a, d = b;
                    pair(a, b);
                    oracle::pair(c, d);
                    EXPECT_EQ(std::memcmp(&a, &c, sizeof a), 0)
                        << "a at x " << x << ", b " << sign * off << " below, fixed " << fixed;
                    EXPECT_EQ(std::memcmp(&b, &d, sizeof b), 0)
                        << "b at x " << x << ", " << sign * off << " below a, fixed " << fixed;
                }
            }
        }
    }
}

// The rule's first term is worked out as one multiply where it is safe; it must
// still round to the same float as the two divisions in a row. The hard cases
// are quotients within a few units of a float's halfway point, so each halfway
// is approached from both sides, one double step at a time, at many scales.
TEST(Pair, FirstTermMatchesTheTwoDivisionsNearEveryHalfway) {
    const struct {
        const char* what;
        double a, b;
    } divisors[] = {
        {"push, rad1 = 20", 20.0, pairrule::soft},
        {"pull, band 20..24", 4.0, pairrule::cohesion},
        {"push, rad1 = 17.3", double{17.3f}, pairrule::soft},
        {"pull, band 19.25..24.5", double{24.5f} - 19.25f, pairrule::cohesion},
    };
    std::mt19937_64 random(7);
    std::uniform_real_distribution<float> unit(1.0f, 2.0f);
    std::uniform_int_distribution<int> scale(-140, 127);
    int checked = 0, wrong = 0;
    for (const auto& d : divisors) {
        const double inv = 1.0 / (d.a * d.b);
        for (int h = 0; h < 3000; ++h) {
            // A float, then the halfway point above it, exact in double.
            const float f = std::ldexp(unit(random), scale(random));
            const double half = (double{f} + std::nextafter(f, INFINITY)) / 2;
            double q = half * d.a * d.b;
            for (int step = 0; step < 40; ++step) q = std::nextafter(q, 0.0);
            for (int step = 0; step < 81; ++step, q = std::nextafter(q, INFINITY)) {
                for (bool negative : {true, false}) {
                    const double t = (q / d.a) / d.b;
                    const float want = static_cast<float>(negative ? 0.0 - t : 0.0 + t);
                    const float got = pairrule::first(q, d.a, d.b, inv, negative);
                    ++checked;
                    if (bitcast<std::uint32_t>(got) != bitcast<std::uint32_t>(want)) {
                        if (++wrong <= 5) {
                            ADD_FAILURE() << d.what << ": q = " << q << " gives " << got
                                          << ", the divisions " << want;
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << checked;
}

// The rule's tests on the distance are made on its square, against bounds worked
// out once per radius. They must decide exactly as the rounded root would, for
// the squares on either side of each bound, one double step at a time.
TEST(Pair, SquaredBoundsDecideAsTheRootDoes) {
    const double radii[] = {20.0, 24.0,  5.0,      double{17.3f},   double{17.3f} / 4,
                            0.5,  1e-30, 3e30,     double{FLT_MIN}, double{FLT_MAX},
                            0.0,  -1.0,  INFINITY, std::nan("")};
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> spread(0.5, 2.0);
    int checked = 0, wrong = 0;
    auto check = [&](double t, double d2) {
        const double d = std::sqrt(d2);
        const bool under = d2 < pairrule::below(t);
        const bool over = d2 > pairrule::above(t);
        ++checked;
        if (under != (d < t) || over != (d > t)) {
            if (++wrong <= 5) {
                ADD_FAILURE() << "t = " << t << ", d2 = " << d2 << ": below says " << under
                              << ", above says " << over << ", the root is " << d;
            }
        }
    };
    for (const double t : radii) {
        for (const double start : {t * t, pairrule::below(t), pairrule::above(t)}) {
            if (!(start >= 0 && start < INFINITY)) continue;  // squares are never negative
            double d2 = start;
            for (int step = 0; step < 20 && d2 > 0; ++step) d2 = std::nextafter(d2, 0.0);
            for (int step = 0; step < 41; ++step, d2 = std::nextafter(d2, INFINITY)) check(t, d2);
        }
        for (int k = 0; k < 2000; ++k) check(t, t * t * spread(random));
        for (const double d2 : {0.0, DBL_MIN, 1.0, 400.0, DBL_MAX, double{INFINITY}}) check(t, d2);
    }
    // Every float radius near the ones particles get, against its neighbours' squares.
    for (float t = 15.0f; t < 30.0f; t = std::nextafter(t, INFINITY)) {
        if (bitcast<std::uint32_t>(t) % 97 != 0) continue;  // a spread of them
        for (const double c : {double{t}, double{t} / 4}) {
            double d2 = pairrule::below(c);
            for (int step = 0; step < 3; ++step) d2 = std::nextafter(d2, 0.0);
            for (int step = 0; step < 7; ++step, d2 = std::nextafter(d2, INFINITY)) check(c, d2);
            d2 = pairrule::above(c);
            for (int step = 0; step < 3; ++step) d2 = std::nextafter(d2, 0.0);
            for (int step = 0; step < 7; ++step, d2 = std::nextafter(d2, INFINITY)) check(c, d2);
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << checked;
}

}  // namespace
