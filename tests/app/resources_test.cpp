// The desktop's scale read from the X resource database's text.
#include "display/resources.h"

#include <gtest/gtest.h>

namespace {

TEST(Resources, XftDpiOver96IsTheScale) {
    struct row {
        const char* text;
        double scale;
    };
    const row rows[] = {
        // As xrdb -query prints it, among other resources.
        {"Xcursor.size:\t24\nXft.dpi:\t144\nXft.hinting:\t1\n", 1.5},
        {"Xft.dpi: 192", 2},    // no newline at the end
        {"Xft.dpi:96\r\n", 1},  // no blank, a carriage return
        {"  Xft.dpi :  120 \n", 1.25},
        {"Xft.dpi:\t72\nXft.dpi:\t192\n", 2},  // the last one wins
        // None, or nonsense: no scale (the caller keeps 1).
        {"", 0},
        {"Xft.hinting:\t1\n", 0},
        {"Xft.dpi:\n", 0},
        {"Xft.dpi:\tlarge\n", 0},
        {"Xft.dpi:\t144px\n", 0},
        {"Xft.dpi:\t0\n", 0},
        {"Xft.dpi:\t-96\n", 0},
        {"Xft.dpi:\tnan\n", 0},
        {"Xft.dpiother:\t144\n", 0},
        {"Gtk.Xft.dpi:\t144\n", 0},
        {"Xft.dpi:\t144\nXft.dpi:\tlarge\n", 0},  // the last one wins, even as nonsense
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_DOUBLE_EQ(xftscale(r.text), r.scale);
    }
}

}  // namespace
