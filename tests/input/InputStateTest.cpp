/*
 * Drives the input state through the hooks, as a window would, and checks what the readers return
 * once a frame has passed. Hooks write a pending side, and IO_Update, or IO_PollPending with the
 * Shift sides given, carries it into the frame that IO_KeyDown, IO_GetKey and the rest read. A
 * value set on the frame side alone therefore lasts until the next poll, which is why several
 * checks read both before and after an update.
 */
#include "input/InputHooks.h"
#include "input/InputState.h"
#include "input/InputUpdate.h"
#include "platform/window/KeyCodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr int32_t kA = 'A', kB = 'B';

// The state as a fresh run starts it; IO_Update turns what the hooks left into the next frame.
class InputStateTest : public ::testing::Test {
protected:
    // The first poll seeds the pending side; hooks count from the frame after it.
    void SetUp() override {
        IO_Init();
        IO_Update();
    }
    void TearDown() override { IO_Shutdown(); }
};

TEST_F(InputStateTest, WhatHappensBetweenTwoFramesReadsAsTheTableSays) {
    struct Case {
        const char* name;
        std::function<void()> between;  // after a first frame
        int32_t pressed, held, released;
        int32_t buttonPressed, buttonHeld, buttonReleased;
    };
    const Case cases[] = {
        {"a key down and up is pressed and released, not held",
         [] { IO_OnKeyDown(kA, false); IO_OnKeyUp(kA); }, 1, 0, 1, 0, 0, 0},
        {"a key down stays held", [] { IO_OnKeyDown(kA, false); }, 1, 1, 0, 0, 0, 0},
        {"a click shows only as released",
         [] { IO_OnMouseDown(1, 0, 0); IO_OnMouseUp(1, 0, 0); }, 0, 0, 0, 0, 0, 1},
        {"a button down is pressed and held", [] { IO_OnMouseDown(1, 0, 0); }, 0, 0, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        // Starts again for this case, so a key left held by the case before does not carry over;
        // the extra update seeds the pending side as in SetUp.
        IO_Init();
        IO_Update();
        c.between();
        IO_Update();
        EXPECT_EQ(IO_KeyPressed(kA), c.pressed) << c.name;
        EXPECT_EQ(IO_KeyDown(kA), c.held) << c.name;
        EXPECT_EQ(IO_KeyReleased(kA), c.released) << c.name;
        EXPECT_EQ(IO_ButtonPressed(1, 0), c.buttonPressed) << c.name;
        EXPECT_EQ(IO_ButtonDown(1, 0), c.buttonHeld) << c.name;
        EXPECT_EQ(IO_ButtonReleased(1, 0), c.buttonReleased) << c.name;
        IO_Update();
        EXPECT_EQ(IO_KeyPressed(kA) + IO_KeyReleased(kA) + IO_ButtonPressed(1, 0) + IO_ButtonReleased(1, 0), 0)
            << c.name << ": edges last one frame";
        EXPECT_EQ(IO_KeyDown(kA), c.held) << c.name << ": held stays";
    }
}

TEST_F(InputStateTest, RepeatsDoNotPressAgainAndTheKeyFallsBackToTheOneStillHeld) {
    IO_OnKeyDown(kA, false);
    IO_Update();
    IO_OnKeyDown(kA, true);
    IO_Update();
    EXPECT_EQ(IO_KeyPressed(kA), 0);
    EXPECT_EQ(IO_KeyDown(kA), 1);

    IO_OnKeyDown(kB, false);
    IO_Update();
    EXPECT_EQ(IO_GetKey(), uint32_t(kB));
    IO_OnKeyUp(kB);
    IO_Update();
    EXPECT_EQ(IO_GetKey(), uint32_t(kA)) << "A is still held";
    EXPECT_EQ(IO_GetLastKey(), uint32_t(kB));

    // The same two keys in the other order: A goes up first, so B's release has nothing to fall
    // back to and the key becomes 0.
    IO_OnKeyDown(kB, false);
    IO_OnKeyUp(kA);
    IO_Update();
    EXPECT_EQ(IO_GetKey(), uint32_t(kB)) << "releasing an older key leaves the newest";
    IO_OnKeyUp(kB);
    IO_Update();
    EXPECT_EQ(IO_GetKey(), 0u) << "A went up before";
}

TEST_F(InputStateTest, ShiftSidesFollowTheSystemOnlyWhileShiftIsHeld) {
    IO_OnKeyDown(platform::KEY_SHIFT, false);
    // The arguments stand in for what the system says of the left and right side, so this result
    // does not depend on a real keyboard.
    IO_PollPending(true, false);
    EXPECT_EQ(IO_KeyDown(platform::KEY_SHIFT), 1);
    EXPECT_EQ(IO_KeyDown(platform::KEY_LEFT_SHIFT), 1);
    EXPECT_EQ(IO_KeyPressed(platform::KEY_LEFT_SHIFT), 1);
    EXPECT_EQ(IO_KeyDown(platform::KEY_RIGHT_SHIFT), 0);

    IO_Update();  // the system no longer reports the left side
    EXPECT_EQ(IO_KeyDown(platform::KEY_SHIFT), 1);
    EXPECT_EQ(IO_KeyDown(platform::KEY_LEFT_SHIFT), 0);
    EXPECT_EQ(IO_KeyReleased(platform::KEY_LEFT_SHIFT), 1);

    IO_OnKeyUp(platform::KEY_SHIFT);
    IO_PollPending(true, true);
    EXPECT_EQ(IO_KeyDown(platform::KEY_LEFT_SHIFT) + IO_KeyDown(platform::KEY_RIGHT_SHIFT), 0)
        << "a side counts only with Shift held";
}

TEST_F(InputStateTest, TypedTextKeepsItsLimitsAndSkipsControlCharacters) {
    // With 1023 letters in, the last has index 1022, and 1022 % 26 is 8, an 'i'. The Z would be
    // the 1024th, so the text becomes "iZ".
    for (int i = 0; i < 1023; ++i) IO_OnChar('a' + i % 26);
    IO_OnChar('Z');
    IO_Update();
    const uint32_t c1023 = 'a' + 1022 % 26;
    EXPECT_EQ(std::string(IO_GetKeyString()), std::string(1, char(c1023)) + "Z")
        << "the 1024th character starts the text again from the 1023rd";

    IO_SetKeyString("");
    IO_OnChar(8);
    IO_OnChar(7);
    IO_OnChar(13);
    IO_Update();
    EXPECT_STREQ(IO_GetKeyString(), "") << "backspace on nothing and control characters add nothing";
    EXPECT_EQ(IO_GetLastChar(), 13);
    // One code point becomes four bytes of UTF-8, and the backspace takes off the x and leaves
    // those four whole.
    IO_OnChar(0x1F600);
    IO_OnChar('x');
    IO_OnChar(8);
    IO_Update();
    EXPECT_STREQ(IO_GetKeyString(), "\xF0\x9F\x98\x80");

    IO_SetKeyString(std::string(2000, 'q').c_str());
    EXPECT_EQ(std::strlen(IO_GetKeyString()), 1024u);
    IO_Update();
    EXPECT_EQ(std::strlen(IO_GetKeyString()), 1024u) << "the text was written to both copies";
}

// The limit counts characters, not bytes: 1024 of four bytes each come to 4096 bytes, and the
// returned text must have room for them and its terminator.
TEST_F(InputStateTest, AFullTextOfFourByteCharactersFitsTheKeyString) {
    std::string text;
    for (int i = 0; i < 1024; ++i) text += "\xF0\x9F\x98\x80";
    IO_SetKeyString(text.c_str());
    EXPECT_EQ(std::string(IO_GetKeyString()), text);
}

TEST_F(InputStateTest, ScriptWritesKeepTheirRangesAndCopies) {
    IO_OnKeyDown(kA, false);
    IO_Update();
    IO_SetKey(kB);
    EXPECT_EQ(IO_GetKey(), uint32_t(kB));
    IO_SetKey(256);
    EXPECT_EQ(IO_GetKey(), uint32_t(kB)) << "256 or more keeps the old key";
    IO_Update();
    EXPECT_EQ(IO_GetKey(), uint32_t(kA)) << "the poll brings the pending key back";

    IO_SetLastKey(kB);
    IO_Update();
    EXPECT_EQ(IO_GetLastKey(), uint32_t(kB)) << "written to both copies";
    EXPECT_EQ(IO_GetKey(), 0u) << "and the pending key let go";

    // 0xE9 is 233, and as a signed byte 233 - 256 = -23.
    IO_SetLastChar(int8_t(0xE9));
    IO_Update();
    EXPECT_EQ(IO_GetLastChar(), -23) << "sign-extended, and kept";

    // Here the device comes first and the button second, while IO_ButtonDown takes the button
    // first. Button 6 and device 10 are both out of range, so neither write takes effect.
    IO_SetMouseButton(0, 6);
    IO_SetMouseButton(10, 1);
    EXPECT_EQ(IO_GetMouseButton(0), 0u);
    IO_SetMouseButton(3, 2);
    EXPECT_EQ(IO_GetMouseButton(3), 2u);
    EXPECT_EQ(IO_GetMouseButton(10), 0u);
    EXPECT_EQ(IO_KeyDown(-1) + IO_KeyDown(256) + IO_ButtonDown(0, 0) + IO_ButtonDown(6, 0) + IO_ButtonDown(1, 10), 0);

    IO_SetKeyMap('Q', 300);
    IO_OnKeyDown('Q', false);
    IO_Update();
    EXPECT_EQ(IO_GetLastKey(), uint32_t(kB)) << "a key mapped beyond 255 is dropped";
    IO_SetKeyMap('Q', kA);
    // A has been down since the start of the test, so the release of Q, now mapped to A, has a
    // held key to let go.
    IO_OnKeyUp('Q');
    IO_Update();
    EXPECT_EQ(IO_KeyReleased(kA), 1) << "keys go through the map";
}

}  // namespace
