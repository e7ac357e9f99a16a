/*
 * Plays scripted window events into a fresh input and compares the keys, buttons and pointer it
 * then reports with what each case lists. Small makers such as press() and move() build the
 * events, feed() turns each into the matching call in script order, and the test at the end reads
 * the state back. Only the state after the last event is checked, so a case about an intermediate
 * state must be a script that stops there. A case lists what is down; whatever it does not list is
 * expected up.
 */
#include "platform/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/devices.h"

namespace {

/// One window event as the SDL layer feeds it.
struct ev {
    enum kind { key, button, motion, focus } k;
    int a = 0, b = 0;  ///< key code / button number / x, and y
    // Motion and focus events leave both false, and feed() does not read them there.
    bool down = false, repeat = false;
};

ev press(int code) {
    return {ev::key, code, 0, true, false};
}
// Also marked down, so only the repeat flag tells it from press().
ev repeat(int code) {
    return {ev::key, code, 0, true, true};
}
ev release(int code) {
    return {ev::key, code, 0, false, false};
}
ev bdown(int b) {
    return {ev::button, b, 0, true, false};
}
ev bup(int b) {
    return {ev::button, b, 0, false, false};
}
ev move(int x, int y) {
    return {ev::motion, x, y};
}
ev refocus() {
    return {ev::focus};
}

void feed(input& in, const std::vector<ev>& script) {
    for (const ev& e : script) {
        switch (e.k) {
            case ev::key:
                in.key(e.a, e.down, e.repeat);
                break;
            case ev::button:
                in.button(e.a, e.down);
                break;
            case ev::motion:
                in.motion(e.a, e.b);
                break;
            case ev::focus:
                in.focus();
                break;
        }
    }
}

// Cases that stop after the buttons leave x and y at 0, so they also check that keys and buttons
// do not move the pointer.
struct tcase {
    const char* name;
    std::vector<ev> script;
    std::vector<int> keys;     ///< codes down afterwards; every other code is up
    std::vector<int> buttons;  ///< buttons down afterwards; every other number is up
    int x = 0, y = 0;          ///< pointer afterwards, px
};

bool has(const std::vector<int>& v, int x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

TEST(Input, ScriptedEvents) {
    const tcase cases[] = {
        {"fresh state", {}, {}, {}},
        {"press holds a key", {press(vk::escape)}, {vk::escape}, {}},
        {"release frees it", {press(vk::v), release(vk::v)}, {}, {}},
        {"repeat keeps it down", {press(vk::v), repeat(vk::v), repeat(vk::v)}, {vk::v}, {}},
        {"repeat after release does not press",
         {press(vk::v), release(vk::v), repeat(vk::v)},
         {},
         {}},
        {"repeat alone does not press", {repeat(vk::escape)}, {}, {}},
        {"release of one key leaves another",
         {press(27), press(86), press(65), release(86)},
         {27, 65},
         {}},
        {"release without press", {release(65)}, {}, {}},
        {"lowest and highest codes", {press(0), press(255)}, {0, 255}, {}},
        {"out-of-range codes are ignored",
         {press(-1), press(256), press(1000), press(INT_MIN), press(INT_MAX), release(-1)},
         {},
         {}},
        {"left button", {bdown(1)}, {}, {1}},
        {"right and middle", {bdown(2), bdown(3)}, {}, {2, 3}},
        {"button release", {bdown(1), bdown(2), bup(1)}, {}, {2}},
        {"unknown buttons are ignored",
         {bdown(0), bdown(4), bdown(5), bdown(-1), bdown(INT_MAX), bdown(INT_MIN)},
         {},
         {}},
        {"buttons and keys are apart", {bdown(1), press(2)}, {2}, {1}},
        {"pointer follows motion", {move(5, 6), move(1023, 767)}, {}, {}, 1023, 767},
        {"captured pointer may leave the window", {bdown(1), move(-40, 900)}, {}, {1}, -40, 900},
        {"far outside", {move(INT_MIN, INT_MAX)}, {}, {}, INT_MIN, INT_MAX},
        {"focus clears keys and buttons, pointer stays",
         {move(300, 200), press(vk::escape), press(vk::v), bdown(1), bdown(2), bdown(3), refocus()},
         {},
         {},
         300,
         200},
        {"input works again after focus",
         {press(vk::v), bdown(1), refocus(), press(vk::escape), bdown(2)},
         {vk::escape},
         {2}},
        {"a held key is not pressed again by repeat after focus",
         {press(vk::v), refocus(), repeat(vk::v)},
         {},
         {}},
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(t.name);
        input in;
        feed(in, t.script);
        // Goes past both ends of 0 to 255, so an ignored code that wrapped would show: 256 cut to
        // a byte would be key 0.
        for (int code = -300; code < 300; ++code)
            EXPECT_EQ(in.keydown(code), has(t.keys, code)) << "key " << code;
        for (int code : {INT_MIN, -1000000, 1000000, INT_MAX}) EXPECT_FALSE(in.keydown(code));
        // Takes in the numbers the unknown-button case presses, such as 4 and INT_MAX, next to the
        // real 1, 2 and 3.
        for (int b : {INT_MIN, -1, 0, 1, 2, 3, 4, 5, 255, INT_MAX})
            EXPECT_EQ(in.buttondown(b), has(t.buttons, b)) << "button " << b;
        // After unknown buttons alone this must be false; after 1 and 2 are pressed and 1
        // released, still true.
        EXPECT_EQ(in.anybutton(), !t.buttons.empty());
        EXPECT_EQ(in.x(), t.x);
        EXPECT_EQ(in.y(), t.y);
    }
}

}  // namespace
