// A Wayland seat's key and button codes as Driftwell names them: the same
// Windows virtual-key codes the SDL window gives for the same keys.
#include "wayland/keys.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace {

TEST(WaylandKeys, EventCodesGiveTheVirtualKeysOfTheSameKeys) {
    const struct {
        unsigned code;
        int vk;
    } keys[] = {
        // What Driftwell reads, then each letter row's ends, digits, F keys,
        // keypad and modifiers; codes it has no name for give 0.
        {KEY_ESC, 27},      {KEY_V, 'V'},    {KEY_F11, 122}, {KEY_ENTER, 13},  {KEY_LEFTALT, 18},
        {KEY_RIGHTALT, 18}, {KEY_Q, 'Q'},    {KEY_P, 'P'},   {KEY_A, 'A'},     {KEY_L, 'L'},
        {KEY_Z, 'Z'},       {KEY_M, 'M'},    {KEY_1, '1'},   {KEY_9, '9'},     {KEY_0, '0'},
        {KEY_F1, 112},      {KEY_F10, 121},  {KEY_F12, 123}, {KEY_KP0, 96},    {KEY_KP9, 105},
        {KEY_KPENTER, 13},  {KEY_SPACE, 32}, {KEY_LEFT, 37}, {KEY_DOWN, 40},   {KEY_LEFTMETA, 91},
        {KEY_RESERVED, 0},  {KEY_MUTE, 0},   {KEY_MAX, 0},   {0xffffffffu, 0},
    };
    for (const auto& k : keys) EXPECT_EQ(vkeyofevdev(k.code), k.vk) << "event code " << k.code;

    EXPECT_EQ(buttonofevdev(BTN_LEFT), 1);
    EXPECT_EQ(buttonofevdev(BTN_RIGHT), 2);
    EXPECT_EQ(buttonofevdev(BTN_MIDDLE), 3);
    EXPECT_EQ(buttonofevdev(BTN_SIDE), 0);
    EXPECT_EQ(buttonofevdev(KEY_A), 0);
}

}  // namespace
