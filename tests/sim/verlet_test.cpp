// The particle record, the store and the motion step.
#include "sim/verlet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/store.h"

namespace {

TEST(Create, FillsEveryFieldAndTakesTheNextSlot) {
    store s;
    verlet* v = verlet::Create(s, 500, 300, 1.0f, 2.0f, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(s.vcount, 1);
    EXPECT_EQ(s.verlets[0].get(), v);
    EXPECT_EQ(v->x, 500.0f);
    EXPECT_EQ(v->y, 300.0f);
    EXPECT_EQ(v->ox, 500.0f);
    // The old y lies 4 px below y, and a step carries the last displacement on, so a new particle
    // starts out rising 4 px a step.
    EXPECT_EQ(v->oy, 304.0f);
    EXPECT_EQ(v->mass, 1.0f);
    EXPECT_EQ(v->r, 2);
    EXPECT_EQ(v->done, 0);
    EXPECT_EQ(v->fixed, 0);
    EXPECT_EQ(v->rad1, 20.0f);
    EXPECT_EQ(v->rad2, 20.0f);
    EXPECT_EQ(v->rad3, 24.0f);
}

// A plain cast of NaN or of a value outside int32 is undefined in C++, so the results for those
// are fixed here: NaN gives 0, and 1e20 gives the largest int32.
TEST(Create, TruncatesRTowardsZeroWithoutOverflow) {
    const struct {
        float r;
        std::int32_t want;
    } cases[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {0.5f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e20f, std::numeric_limits<std::int32_t>::max()},
        {-1e20f, std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& c : cases) {
        store s;
        EXPECT_EQ(verlet::Create(s, 0, 0, 1, c.r, 0)->r, c.want) << "r = " << c.r;
    }
}

TEST(Create, KeepsCreationOrder) {
    store s;
    verlet* a = verlet::Create(s, 1, 1, 1, 2, 0);
    verlet* b = verlet::Create(s, 2, 2, 1, 2, 1);
    verlet* c = verlet::Create(s, 3, 3, 1, 2, 0);
    EXPECT_EQ(s.verlets[0].get(), a);
    EXPECT_EQ(s.verlets[1].get(), b);
    EXPECT_EQ(s.verlets[2].get(), c);
    EXPECT_EQ(b->fixed, 1);
}

// A refused Create must leave no trace: the count stays at the limit and the last slot keeps its
// particle.
TEST(Create, RefusesWhenTheStoreIsFull) {
    store s;
    for (int i = 0; i < store::slots; ++i)
        ASSERT_NE(verlet::Create(s, i % 1024, 10, 1, 2, 0), nullptr);
    verlet* last = s.verlets[store::slots - 1].get();
    EXPECT_EQ(verlet::Create(s, 5, 5, 1, 2, 0), nullptr);
    EXPECT_EQ(s.vcount, store::slots);
    EXPECT_EQ(s.verlets[store::slots - 1].get(), last);
    EXPECT_EQ(last->x, float((store::slots - 1) % 1024));
}

// The gap between position and old position is the speed that update() carries on, so equal values
// mean a particle at rest.
verlet at(float x, float y, float ox, float oy) {
    verlet v;
    v.x = x;
    v.y = y;
    v.ox = ox;
    v.oy = oy;
    return v;
}

TEST(Update, GravityAddsToTheFall) {
    verlet v = at(50, 100, 50, 100);
    v.update();
    EXPECT_EQ(v.y, 100.05f);
    EXPECT_EQ(v.oy, 100.0f);
    const float before = v.y;
    v.update();
    // The first step's 0.05 is carried on and gravity adds another 0.05.
    EXPECT_NEAR(v.y - before, 0.1f, 1e-5f);
}

TEST(Update, NewParticleRisesThenLandsOnTheFloor) {
    store s;
    verlet* v = verlet::Create(s, 100, 300, 1, 2, 0);
    v->update();
    EXPECT_EQ(v->y, 296.05f);
    EXPECT_EQ(v->oy, 300.0f);

    v = verlet::Create(s, 100, 500, 1, 2, 0);
    int landed = 0;
    for (int step = 1; step <= 400 && landed == 0; ++step) {
        v->update();
        // Step n moves the particle by -4 + 0.05n, so step 80 is the top of the rise: 500 - 320 +
        // 162 = 342, less some float rounding.
        if (step == 80) {
            EXPECT_NEAR(v->y, 341.96f, 0.01f);
        }
        if (v->y >= 764.0f) landed = step;
    }
    // Unclamped, step 209 would reach about 761.25 and step 210 about 767.75, so the 210th is the
    // first to meet the floor at 764.66.
    EXPECT_EQ(landed, 210);
    EXPECT_NEAR(v->y, 764.66f, 0.005f);
    EXPECT_EQ(double{v->y}, double(float(floorat(100))));
}

TEST(Update, WallsFloorAndCeilingClampThePosition) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The finite inputs overshoot a bound and are cut back to it: at the right wall 1020 + 10 =
    // 1030 becomes 1024, and at the ceiling 1 - 3 + 0.05 = -1.95 becomes 0.
    const struct {
        const char* what;
        verlet v;
        float x, y;
    } cases[] = {
        {"left wall", at(1, 100, 5, 100), 0, 100.05f},
        {"right wall", at(1020, 100, 1010, 100), 1024, 100.05f},
        {"floor at x=0 is 765", at(0, 764, 0, 760), 0, 765},
        {"floor crest", at(90.0f / 7, 765.5f, 90.0f / 7, 764), 90.0f / 7, 766},
        {"ceiling", at(10, 1, 10, 4), 10, 0},
        {"NaN x goes to the left wall", at(nan, 100, 0, 100), 0, 100.05f},
        {"NaN y goes to the floor", at(0, nan, 0, 100), 0, 765},
    };
    for (auto c : cases) {
        c.v.update();
        EXPECT_EQ(c.v.x, c.x) << c.what;
        EXPECT_EQ(c.v.y, c.y) << c.what;
    }
}

TEST(Update, FloorStopsTheFallWithoutBounce) {
    verlet v = at(0, 764, 0, 760);
    v.update();
    ASSERT_EQ(v.y, 765.0f);
    v.update();  // moved only 1 px last step, so falls 1.05 and is clamped again
    EXPECT_EQ(v.y, 765.0f);
    // With oy equal to y no speed is left, so the next step falls just 0.05 and is clamped again.
    EXPECT_EQ(v.oy, 765.0f);
    v.update();
    EXPECT_EQ(v.y, 765.0f);
}

}  // namespace
