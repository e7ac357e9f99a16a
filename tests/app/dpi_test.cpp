// What Windows says of a display, turned into the facts the window is placed
// by, and the outer size a window is given when it moves to another DPI.
#include "display/dpi.h"

#include <gtest/gtest.h>

#include "view/placement.h"

namespace {

struct dpicase {
    const char* what;
    int dpi;
    edges work, framed;
    monitor want;
};

TEST(Dpi, WindowsFiguresBecomeTheDisplaysFacts) {
    const dpicase rows[] = {
        // A 1080p laptop at 150 %: taskbar 48 px below, frame at 144 dpi.
        {"150 %",
         144,
         {0, 0, 1920, 1032},
         {-4, -35, 4, 4},
         {1.5, {0, 0, 1920, 1032}, {4, 4, 35, 4}}},
        {"100 %", 96, {0, 0, 1920, 1040}, {-3, -26, 3, 3}, {1, {0, 0, 1920, 1040}, {3, 3, 26, 3}}},
        {"175 %", 168, {0, 0, 2560, 1600}, {0, 0, 0, 0}, {1.75, {0, 0, 2560, 1600}, {}}},
        // A second monitor left of the primary one, taskbar on top.
        {"left of primary",
         120,
         {-2560, 50, 0, 1440},
         {-3, -30, 3, 3},
         {1.25, {-2560, 50, 2560, 1390}, {3, 3, 30, 3}}},
        // No DPI to be had counts as 100 %; nor does one below none.
        {"no dpi", 0, {0, 0, 1366, 728}, {}, {1, {0, 0, 1366, 728}, {}}},
        {"negative dpi", -144, {0, 0, 1366, 728}, {}, {1, {0, 0, 1366, 728}, {}}},
        // A work area that could not be had, or turned inside out: none.
        {"no work area", 96, {}, {}, {1, {0, 0, 0, 0}, {}}},
        {"inside out", 96, {100, 200, 50, 150}, {}, {1, {100, 200, 0, 0}, {}}},
    };
    for (const dpicase& r : rows) {
        SCOPED_TRACE(r.what);
        const monitor m = monitorat(r.dpi, r.work, r.framed);
        EXPECT_DOUBLE_EQ(m.scale, r.want.scale);
        EXPECT_EQ(m.usable.x, r.want.usable.x);
        EXPECT_EQ(m.usable.y, r.want.usable.y);
        EXPECT_EQ(m.usable.w, r.want.usable.w);
        EXPECT_EQ(m.usable.h, r.want.usable.h);
        EXPECT_EQ(m.frame.left, r.want.frame.left);
        EXPECT_EQ(m.frame.right, r.want.frame.right);
        EXPECT_EQ(m.frame.top, r.want.frame.top);
        EXPECT_EQ(m.frame.bottom, r.want.frame.bottom);
    }
}

// A window dragged between monitors: the outer size asked of Windows holds the
// area at the new monitor's scale, or as much as its work area takes, frame
// and all, never more.
TEST(Dpi, TheOuterSizeFitsTheMonitorMovedTo) {
    struct movecase {
        const char* what;
        int dpi;
        edges work, framed;
        extent want;
    };
    const movecase rows[] = {
        // To a 4K monitor at 200 %: the area doubled, plus the frame at 192 dpi.
        {"4K 200 %", 192, {0, 0, 3840, 2080}, {-6, -45, 6, 6}, {2048 + 12, 1536 + 51}},
        // To a 1080p laptop at 150 %: 1536 x 1152 is too tall, so as tall as the
        // work area less the frame, and 4:3.
        {"1080p 150 %", 144, {0, 0, 1920, 1032}, {-4, -35, 4, 4}, {1324 + 8, 993 + 39}},
        // To a 100 % monitor with no frame (a borderless window): the area itself.
        {"100 % borderless", 96, {1920, 0, 3840, 1080}, {}, {1024, 768}},
    };
    for (const movecase& r : rows) {
        SCOPED_TRACE(r.what);
        const monitor m = monitorat(r.dpi, r.work, r.framed);
        const placement p = place(m);
        const extent e = framedsize(p, m);
        EXPECT_EQ(e.w, r.want.w);
        EXPECT_EQ(e.h, r.want.h);
        EXPECT_LE(e.w, r.work.right - r.work.left);
        EXPECT_LE(e.h, r.work.bottom - r.work.top);
    }
}

TEST(Dpi, AFrameLessThanNoneAddsNothing) {
    monitor m;
    m.frame = {-5, -5, -30, -5};
    const placement p{1, 1024, 768, 0, 0};
    const extent e = framedsize(p, m);
    EXPECT_EQ(e.w, 1024);
    EXPECT_EQ(e.h, 768);
}

}  // namespace
