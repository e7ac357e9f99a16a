// The frame loop and the particle drawing, driven by the scripted fake platform.
#include "loop/game.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "images/disc.h"
#include "loop/draw.h"
#include "sim/store.h"
#include "sim/verlet.h"
#include "tests/app/fake.h"

namespace {

constexpr int esc = 27;
constexpr int vkey = 86;

/// The drawing state every particle leaves behind.
const drawstate blue{blend::add, 100, 100, 255, 1, 1, 1};

/// The texts drawn at height y (1: particle count, 20: frame time), in order.
std::vector<std::string> texts(const fake& f, double y) {
    std::vector<std::string> out;
    for (const call& c : f.calls("drawtext"))
        if (c.args.at(1) == y) out.push_back(c.text);
    return out;
}

verlet& at(game& g, int i) {
    return *g.particles().verlets.at(static_cast<std::size_t>(i));
}

/// A free particle at rest at (x, y), added straight to the store.
verlet& still(store& s, float x, float y) {
    verlet* v = verlet::Create(s, x, y, 1.0f, 2.0f, 0);
    v->oy = v->y;
    return *v;
}

// --- start-up --------------------------------------------------------------

TEST(Startup, LoadsTheSpriteOrTheDiscAndDrawsWithItsHandle) {
    const image sprite{4, 2, std::vector<std::uint8_t>(4 * 2 * 4, 255)};
    struct row {
        std::optional<image> given;
        int refuse;  // loadimage calls the platform fails
        int loads;   // loadimage calls expected
        int width;   // width of the image finally loaded
        int handle;  // handle the particles are drawn with
    };
    const row rows[] = {
        {sprite, 0, 1, 4, fake::firsthandle},
        {std::nullopt, 0, 1, 16, fake::firsthandle},
        {sprite, 1, 2, 16, fake::firsthandle + 1},  // sprite refused: the disc stands in
    };
    for (const row& r : rows) {
        fake f;
        f.refuse = r.refuse;
        game g(f, f, r.given);
        ASSERT_EQ(f.images.size(), static_cast<std::size_t>(r.loads));
        EXPECT_EQ(f.images.back().w, r.width);
        if (r.width == 16) {
            EXPECT_EQ(f.images.back().rgba, disc().rgba);
        }
        still(g.particles(), 500, 300);
        ASSERT_TRUE(g.frame());
        const auto drawn = f.calls("drawimage");
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].args.at(0), r.handle);
    }
}

TEST(Startup, DiscIsWhiteFadingSmoothlyToNothingAtTheRim) {
    const image d = disc();
    ASSERT_EQ(d.w, 16);
    ASSERT_EQ(d.h, 16);
    ASSERT_EQ(d.rgba.size(), 16u * 16u * 4u);
    auto px = [&](int x, int y, int c) { return int(d.rgba[std::size_t((y * 16 + x) * 4 + c)]); };
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            for (int c = 0; c < 3; ++c) EXPECT_EQ(px(x, y, c), 255);
            EXPECT_EQ(px(x, y, 3), px(15 - x, y, 3));  // round: mirror-symmetric
            EXPECT_EQ(px(x, y, 3), px(y, x, 3));
        }
    }
    EXPECT_GE(px(7, 7, 3), 230);  // near opaque at the centre
    EXPECT_EQ(px(0, 0, 3), 0);    // nothing in the corners, outside the rim
    EXPECT_EQ(px(2, 1, 3), 0);
    for (int x = 7; x > 0; --x) EXPECT_GE(px(x, 7, 3), px(x - 1, 7, 3)) << x;
    EXPECT_LT(px(0, 7, 3), 16);  // almost gone at the edge
}

// --- pouring ---------------------------------------------------------------

TEST(Pour, HeldFromTheStartPoursOnePerFrameAfterTheFirst) {
    fake f;
    game g(f, f, std::nullopt);
    f.buttons[1] = true;
    for (int k = 0; k < 8; ++k) {
        f.mx = 100 + 100 * k;  // 100 px apart: no pair pushes
        f.my = 300;
        ASSERT_TRUE(g.frame());
        ASSERT_EQ(g.particles().vcount, k);
        EXPECT_EQ(texts(f, 1).back(), std::to_string(k));
        if (k == 0) continue;
        const verlet& v = at(g, k - 1);  // poured this frame, stepped once
        EXPECT_EQ(v.ox, float(f.mx));
        EXPECT_EQ(v.oy, 300.0f);
        EXPECT_EQ(v.mass, 1.0f);
        EXPECT_EQ(v.r, 2);
        EXPECT_EQ(v.fixed, 0);
    }
}

TEST(Pour, StopsAtAThousand) {
    fake f;
    game g(f, f, std::nullopt);
    for (int i = 0; i < 998; ++i)  // a pinned grid, 25 px apart
        verlet::Create(g.particles(), float(i % 40 * 25), float(i / 40 * 25), 1, 2, 1);
    f.buttons[1] = true;
    f.mx = 512;
    f.my = 700;
    const int counts[] = {998, 999, 1000, 1000, 1000};
    for (int n : counts) {
        ASSERT_TRUE(g.frame());
        EXPECT_EQ(g.particles().vcount, n);
        EXPECT_EQ(texts(f, 1).back(), std::to_string(n));
    }
}

TEST(Pour, ANewPressPoursOnItsFirstFrame) {
    fake f;
    game g(f, f, std::nullopt);
    const bool held[] = {true, true, false, false, true, true, false, true};
    const int counts[] = {0, 1, 1, 1, 2, 3, 3, 4};
    for (std::size_t k = 0; k < std::size(held); ++k) {
        f.buttons[1] = held[k];
        f.mx = 100 + 100 * int(k);
        ASSERT_TRUE(g.frame());
        EXPECT_EQ(g.particles().vcount, counts[k]) << "frame " << k;
    }
}

TEST(Pour, AsksTheLeftButtonTwiceAndHeedsEachAnswer) {
    fake f;
    game g(f, f, std::nullopt);
    // Answers to the two left-button queries of each frame.
    std::deque<bool> answers{true, true, true, true, true, false, false, true};
    f.hook = [&](const call& c) {
        if (c.name == "mousedown" && c.args.at(0) == 1 && !answers.empty()) {
            f.buttons[1] = answers.front();
            answers.pop_front();
        }
    };
    const int counts[] = {0, 1, 1, 2};
    for (int k = 0; k < 4; ++k) {
        f.mx = 100 + 100 * k;
        ASSERT_TRUE(g.frame());
        EXPECT_EQ(g.particles().vcount, counts[k]) << "frame " << k;
    }
}

TEST(Pour, PouredOutsideTheWindowComesBackInOnItsFirstStep) {
    const std::array<int, 2> pointers[] = {{-50, -30}, {1100, 900}, {2000, -500}, {-10, 2000}};
    for (const auto& pt : pointers) {
        fake f;
        game g(f, f, std::nullopt);
        f.buttons[1] = true;
        f.mx = pt[0];
        f.my = pt[1];
        g.frame();
        g.frame();
        ASSERT_EQ(g.particles().vcount, 1);
        const verlet& v = at(g, 0);
        EXPECT_EQ(v.ox, float(pt[0]));  // poured where the pointer was
        EXPECT_GE(v.x, 0.0f) << pt[0] << ',' << pt[1];
        EXPECT_LE(v.x, 1024.0f) << pt[0] << ',' << pt[1];
        EXPECT_GE(v.y, 0.0f) << pt[0] << ',' << pt[1];
        EXPECT_LE(v.y, static_cast<float>(floorat(v.x))) << pt[0] << ',' << pt[1];
    }
}

// --- pulling ---------------------------------------------------------------

TEST(Pull, WithNoParticlesReadsNoPointer) {
    fake f;
    game g(f, f, std::nullopt);
    f.buttons[2] = true;
    ASSERT_TRUE(g.frame());
    EXPECT_EQ(f.calls("mousedown").size(), 3u);
    EXPECT_TRUE(f.calls("mousex").empty());
    EXPECT_TRUE(f.calls("mousey").empty());
    EXPECT_EQ(g.particles().vcount, 0);
}

TEST(Pull, AddsAFifthOfAPixelPerFrameTowardsThePointerReadAfreshForEach) {
    const std::array<float, 2> start[] = {{100, 100}, {400, 200}, {700, 500}};
    const std::array<int, 2> pointer[] = {{500, 400}, {400, 50}, {0, 500}};
    fake pulled, free;
    game a(pulled, pulled, std::nullopt), b(free, free, std::nullopt);
    for (const auto& s : start) {
        still(a.particles(), s[0], s[1]);
        still(b.particles(), s[0], s[1]);
    }
    pulled.buttons[2] = true;
    // Particle i sees pointer i; when it is read, particle i - 1 has had its pull
    // and not yet its step.
    std::vector<std::array<float, 2>> pulledold;  // (ox, oy) of the previous particle
    int reads = 0;
    pulled.hook = [&](const call& c) {
        if (c.name != "mousex") return;
        if (reads > 0) {
            const verlet& v = at(a, reads - 1);
            pulledold.push_back({v.ox, v.oy});
        }
        pulled.mx = pointer[reads][0];
        pulled.my = pointer[reads][1];
        ++reads;
    };
    ASSERT_TRUE(a.frame());
    ASSERT_TRUE(b.frame());
    ASSERT_EQ(reads, 3);
    ASSERT_EQ(pulledold.size(), 2u);
    for (int i = 0; i < 3; ++i) {
        const double dx = pointer[i][0] - start[i][0];
        const double dy = pointer[i][1] - start[i][1];
        const double d = std::hypot(dx, dy);
        if (i < 2) {
            EXPECT_NEAR(pulledold[i][0], start[i][0] - dx / d / 5, 1e-4) << i;
            EXPECT_NEAR(pulledold[i][1], start[i][1] - dy / d / 5, 1e-4) << i;
        }
        // Against the same world unpulled, the velocity gained is 0.2 px/frame
        // towards the pointer.
        const verlet& p = at(a, i);
        const verlet& q = at(b, i);
        EXPECT_NEAR((p.x - p.ox) - (q.x - q.ox), 0.2 * dx / d, 1e-3) << i;
        EXPECT_NEAR((p.y - p.oy) - (q.y - q.oy), 0.2 * dy / d, 1e-3) << i;
    }
}

TEST(Pull, LeavesAParticleExactlyAtThePointerAlone) {
    // Pouring and pulling at once with the pointer still: the new particle sits
    // exactly at the pointer when it is pulled.
    fake f, twin;
    game g(f, f, std::nullopt), h(twin, twin, std::nullopt);
    f.buttons[1] = f.buttons[2] = twin.buttons[1] = true;
    f.mx = twin.mx = 300;
    f.my = twin.my = 400;
    for (int k = 0; k < 2; ++k) {
        g.frame();
        h.frame();
    }
    ASSERT_EQ(g.particles().vcount, 1);
    ASSERT_EQ(f.calls("mousex").size(), 2u);  // once to pour, once to pull
    const verlet& p = at(g, 0);
    const verlet& q = at(h, 0);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_TRUE(std::isfinite(p.ox) && std::isfinite(p.oy));
    EXPECT_EQ(p.x, q.x);
    EXPECT_EQ(p.y, q.y);
    EXPECT_EQ(p.ox, q.ox);
    EXPECT_EQ(p.oy, q.oy);
}

// --- ending ----------------------------------------------------------------

TEST(Escape, AFrameWithEscapeDownDoesNothingElse) {
    fake f;
    game g(f, f, std::nullopt);
    still(g.particles(), 500, 300);
    const verlet before = at(g, 0);
    f.keys = {esc};
    f.buttons[1] = f.buttons[2] = true;
    f.log.clear();
    EXPECT_FALSE(g.frame());
    ASSERT_EQ(f.names(), std::vector<std::string>{"keydown"});
    EXPECT_EQ(f.log[0].args, std::vector<double>{esc});
    EXPECT_EQ(at(g, 0).y, before.y);
    EXPECT_EQ(at(g, 0).oy, before.oy);
    // Nor did it count towards pouring: the next frame is still the first the
    // left button is seen held, and pours nothing.
    f.keys.clear();
    ASSERT_TRUE(g.frame());
    EXPECT_EQ(g.particles().vcount, 1);
}

TEST(Escape, EndsTheRunWithStatusZero) {
    fake f;
    game g(f, f, std::nullopt);
    int presents = 0;
    f.hook = [&](const call& c) {
        if (c.name == "present" && ++presents == 3) f.keys.insert(esc);
    };
    EXPECT_EQ(g.run(), 0);
    EXPECT_EQ(presents, 3);
    ASSERT_GE(f.log.size(), 2u);
    EXPECT_EQ(f.log.back().name, "keydown");
    EXPECT_EQ(f.log.back().args, std::vector<double>{esc});
    EXPECT_EQ(f.log[f.log.size() - 2].name, "present");
}

// --- counters --------------------------------------------------------------

TEST(Counters, OpaqueWhiteUntilAParticleIsDrawnThenTheParticlesState) {
    fake f;
    game g(f, f, std::nullopt);
    verlet::Create(g.particles(), 800, 300, 1, 2, 1);  // pinned: never drawn
    f.buttons[1] = true;
    f.mx = 200;
    f.my = 300;
    g.frame();  // pours nothing, draws nothing
    g.frame();  // pours and draws one
    verlet& poured = at(g, 1);
    poured.fixed = 1;  // from now on nothing is drawn; the state must still stay
    f.buttons[1] = false;
    g.frame();
    const auto t = f.calls("drawtext");
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[0].state, drawstate{});
    EXPECT_EQ(t[1].state, drawstate{});
    for (std::size_t i = 2; i < 6; ++i) EXPECT_EQ(t[i].state, blue) << i;
    EXPECT_EQ(texts(f, 1), (std::vector<std::string>{"1", "2", "2"}));
}

TEST(Counters, FrameTimeIsTheClockSinceTheLastStamp) {
    fake f;
    f.now = 1000;
    game g(f, f, std::nullopt);
    f.hook = [&](const call& c) {
        if (c.name == "cls") f.now += 5;  // each frame's work takes 5 ms
    };
    for (int k = 0; k < 7; ++k) g.frame();
    EXPECT_EQ(texts(f, 20), (std::vector<std::string>{"5", "16", "17", "17", "16", "17", "17"}));
}

TEST(Counters, TheStampIsTakenAfterTheTextIsDrawn) {
    fake f;
    f.now = 1000;
    game g(f, f, std::nullopt);
    bool first = true;
    f.hook = [&](const call& c) {
        if (c.name == "cls") f.now += 5;
        // 100 ms spent drawing the first frame's time belong to no frame time.
        if (c.name == "drawtext" && c.args.at(1) == 20 && first) {
            f.now += 100;
            first = false;
        }
    };
    for (int k = 0; k < 3; ++k) g.frame();
    EXPECT_EQ(texts(f, 20), (std::vector<std::string>{"5", "5", "17"}));
}

TEST(Counters, FrameTimeIsASigned32BitDifference) {
    struct row {
        std::uint32_t start, now;
        const char* text;
    };
    const row rows[] = {
        {0xFFFFFFF0u, 0x10u, "32"},  // across the clock's wrap
        {1000, 997, "-3"},           // a clock that stepped back
        {0, 0x7FFFFFFFu, "2147483647"},
        {0, 0x80000000u, "-2147483648"},
    };
    for (const row& r : rows) {
        fake f;
        f.now = r.start;
        game g(f, f, std::nullopt);
        f.hook = [&](const call& c) {
            if (c.name == "cls") f.now = r.now;
        };
        g.frame();
        EXPECT_EQ(texts(f, 20), std::vector<std::string>{r.text});
    }
}

// --- one frame -------------------------------------------------------------

TEST(Frame, CallsThePlatformInOrder) {
    fake f;
    game g(f, f, std::nullopt);
    EXPECT_EQ(f.names(), (std::vector<std::string>{"millisecs", "loadimage", "millisecs"}));
    f.buttons[1] = true;
    f.mx = 300;
    f.my = 200;
    g.frame();  // the first held frame pours nothing
    f.buttons[2] = true;
    f.log.clear();
    g.frame();  // pours one at the pointer, pulls it, steps and draws it
    const std::vector<std::string> want{
        "keydown",                                           // Escape?
        "cls",                                               //
        "mousedown", "mousedown", "mousex",    "mousey",     // pour
        "mousedown", "mousex",    "mousey",                  // pull
        "setblend",  "setalpha",  "setscale",  "setcolor",   // draw
        "keydown",   "setscale",  "drawimage", "setscale",   //
        "drawtext",  "millisecs", "drawtext",  "millisecs",  // counters
        "millisecs", "delay",                                // pacing
        "present"};
    EXPECT_EQ(f.names(), want);
    ASSERT_EQ(f.log.size(), want.size());
    EXPECT_EQ(f.log[0].args, std::vector<double>{esc});
    EXPECT_EQ(f.log[2].args, std::vector<double>{1});
    EXPECT_EQ(f.log[3].args, std::vector<double>{1});
    EXPECT_EQ(f.log[6].args, std::vector<double>{2});
    EXPECT_EQ(f.log[13].args, std::vector<double>{vkey});
    EXPECT_EQ(f.log[17].args, (std::vector<double>{1, 1}));
    EXPECT_EQ(f.log[19].args, (std::vector<double>{1, 20}));
    EXPECT_EQ(at(g, 0).done, 0);  // the drawing sweep cleared the mark
}

TEST(Frame, TellsAWatcherItsLandmarksBetweenThePlatformCalls) {
    // Paced by the game (frame) and by the display's callbacks (poll) alike; a
    // frame that Escape ends tells nothing.
    for (const bool polled : {false, true}) {
        SCOPED_TRACE(polled ? "poll" : "frame");
        fake f;
        f.now = 1000;
        game g(f, f, std::nullopt, &f);
        still(g.particles(), 500, 300);
        f.log.clear();
        ASSERT_TRUE(polled ? g.poll(1016) == game::tick::shown : g.frame());
        std::vector<std::string> want{
            "keydown",   "framebegins",                                          // Escape?
            "cls",       "mousedown",   "mousedown", "mousedown",                // pour, pull
            "simulated",                                                         // after the sweep
            "setblend",  "setalpha",    "setscale",  "setcolor",  "keydown",     // draw
            "setscale",  "drawimage",   "setscale",                              //
            "drawtext",  "millisecs",   "drawtext",  "drawn",     "millisecs"};  // counters
        if (!polled) want.insert(want.end(), {"millisecs", "delay"});            // pacing
        want.insert(want.end(), {"presenting", "present", "presented"});
        EXPECT_EQ(f.names(), want);

        f.keys = {esc};
        f.log.clear();
        if (polled) {
            EXPECT_EQ(g.poll(1033), game::tick::ended);
        } else {
            EXPECT_FALSE(g.frame());
        }
        EXPECT_EQ(f.names(), std::vector<std::string>{"keydown"});
    }
}

// --- drawing ---------------------------------------------------------------

/// A drawing state no particle leaves, to see that draw() sets every part.
const drawstate odd{blend::mask, 1, 2, 3, 0.5f, 3, 3};

TEST(Draw, StreakTrailsTwoDisplacementsBehindTheOldPosition) {
    struct row {
        float x, y, ox, oy, ex, ey;
    };
    const row rows[] = {
        {200, 300, 198, 301, 194, 303},
        {50, 60, 50, 60, 50, 60},  // at rest: a line of no length and its pixel
        {10.5f, 20.25f, 10, 20, 9, 19.5f},
    };
    for (const row& r : rows) {
        fake f;
        f.state = odd;
        f.keys = {vkey};
        verlet v;
        v.x = r.x;
        v.y = r.y;
        v.ox = r.ox;
        v.oy = r.oy;
        draw(f, f, v, fake::firsthandle);
        EXPECT_EQ(f.names(),
                  (std::vector<std::string>{"setblend", "setalpha", "setscale", "setcolor",
                                            "keydown", "drawline", "plot", "setscale"}));
        const auto line = f.calls("drawline");
        const auto point = f.calls("plot");
        ASSERT_EQ(line.size(), 1u);
        ASSERT_EQ(point.size(), 1u);
        EXPECT_EQ(line[0].args, (std::vector<double>{r.x, r.y, r.ex, r.ey}));
        EXPECT_EQ(point[0].args, (std::vector<double>{r.ex, r.ey}));
        EXPECT_EQ(line[0].state, blue);
        EXPECT_EQ(f.state, blue);
    }
}

TEST(Draw, SpriteIsCentredOnTheParticleAtScaleOneAndAHalf) {
    fake f;
    f.state = odd;
    verlet v;
    v.x = 200;
    v.y = 300;
    v.ox = 198;
    v.oy = 301;
    draw(f, f, v, fake::firsthandle);
    EXPECT_EQ(f.names(),
              (std::vector<std::string>{"setblend", "setalpha", "setscale", "setcolor", "keydown",
                                        "setscale", "drawimage", "setscale"}));
    const auto img = f.calls("drawimage");
    ASSERT_EQ(img.size(), 1u);
    EXPECT_EQ(img[0].args, (std::vector<double>{fake::firsthandle, 200, 300}));
    drawstate big = blue;
    big.sx = big.sy = 1.5f;
    EXPECT_EQ(img[0].state, big);
    EXPECT_EQ(f.state, blue);
}

TEST(Draw, SweepClearsEveryMarkAndSkipsPinnedParticles) {
    fake f;
    store s;
    verlet::Create(s, 100, 100, 1, 2, 0);
    verlet::Create(s, 200, 200, 1, 2, 1);
    verlet::Create(s, 300, 300, 1, 2, 0);
    for (int i = 0; i < 3; ++i) s.verlets[std::size_t(i)]->done = 1;
    drawall(f, f, s, fake::firsthandle);
    const auto img = f.calls("drawimage");
    ASSERT_EQ(img.size(), 2u);
    EXPECT_EQ(img[0].args, (std::vector<double>{fake::firsthandle, 100, 100}));
    EXPECT_EQ(img[1].args, (std::vector<double>{fake::firsthandle, 300, 300}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.verlets[std::size_t(i)]->done, 0) << i;
}

TEST(Draw, SweepOverNoParticlesTouchesNothing) {
    fake f;
    f.state = odd;
    store s;
    drawall(f, f, s, fake::firsthandle);
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(f.state, odd);
}

// --- paced by a display's callbacks ------------------------------------------

TEST(Poll, DrawsAndShowsAFrameOnlyWhenOneIsDueAndNeverSleeps) {
    fake f;
    f.now = 1000;
    game g(f, f, std::nullopt);
    f.buttons[1] = true;
    f.mx = 300;
    f.my = 200;
    struct row {
        std::uint32_t now;  ///< the clock at the callback, ms
        game::tick want;
    };
    // Deadlines 1016, 1033, 1050; a frame may start up to pacer::early ms before.
    const row rows[] = {
        {1000, game::tick::idle}, {1011, game::tick::idle},  {1012, game::tick::shown},
        {1012, game::tick::idle}, {1020, game::tick::idle},  {1033, game::tick::shown},
        {1045, game::tick::idle}, {1052, game::tick::shown},
    };
    int shown = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.now);
        f.now = r.now;
        f.log.clear();
        EXPECT_EQ(g.poll(r.now), r.want);
        if (r.want == game::tick::idle) {
            EXPECT_TRUE(f.log.empty()) << "an idle callback asks the platform nothing";
            continue;
        }
        ++shown;
        const std::vector<std::string> names = f.names();
        ASSERT_GE(names.size(), 4u);
        EXPECT_EQ(names[0], "keydown");  // Escape, at the top of the frame
        EXPECT_EQ(names[1], "cls");
        EXPECT_EQ(names.back(), "present");
        EXPECT_EQ(f.calls("present").size(), 1u);
        EXPECT_TRUE(f.calls("delay").empty());
        EXPECT_EQ(texts(f, 1).back(), std::to_string(shown - 1));  // the first frame pours none
    }
    EXPECT_EQ(g.particles().vcount, 2);
}

TEST(Poll, EscapeEndsTheRunAtTheNextDueFrame) {
    fake f;
    game g(f, f, std::nullopt);
    f.keys = {esc};
    f.log.clear();
    EXPECT_EQ(g.poll(5), game::tick::idle);  // not yet due: the keyboard is not asked
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(g.poll(16), game::tick::ended);
    EXPECT_EQ(f.names(), std::vector<std::string>{"keydown"});
}

}  // namespace
