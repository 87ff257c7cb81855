/*
 * Sends finger and mouse-button events through SDL to an offscreen game window and checks the
 * touch contact table and the input state that result. The tests queue events, then pump them
 * through Window_Procedure, which fills g_TouchContacts.live. Where buttons and mouse positions
 * are read, IO_Update has to run after the pump, as it carries the contacts into the state that
 * IO_ButtonDown and its relatives report. The contact table is global and outlives a test, so the
 * fixture zeroes it before and after.
 */
#include "core/frame/Window.h"
#include "input/InputState.h"
#include "input/InputUpdate.h"
#include "input/TouchContacts.h"
#include "platform/window/GameWindow.h"
#include "platform/window/GameWindowNative.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kWidth = 200, kHeight = 100;

// Fingers and buttons pushed to the game window as SDL events, under the offscreen driver, and
// delivered through the window procedure as the frame loop's message pump delivers them.
class TouchContactsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a driver that the environment already names.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_TRUE(platform::Video_Start(true));
        ASSERT_TRUE(platform::GameWindow_Create({0, 0, kWidth, kHeight, false, platform::WindowMode::Windowed}));
        // A run starts with no finger down: no contact, no device holding a touch.
        std::memset(&g_TouchContacts, 0, sizeof g_TouchContacts);
        std::memset(IO_State.pending.contact, 0, sizeof IO_State.pending.contact);
        std::memset(IO_State.pending.contactAtPoll, 0, sizeof IO_State.pending.contactAtPoll);
        IO_Init();
        IO_Update();  // the first poll seeds the pending side
    }
    // Undoes SetUp in reverse: input stops while the window still exists, and the window goes
    // before the video system that it was made with.
    void TearDown() override {
        IO_Shutdown();
        std::memset(&g_TouchContacts, 0, sizeof g_TouchContacts);
        platform::GameWindow_Destroy();
        platform::Video_Stop();
    }

    // Asked for at each event, because SetUp creates a new window for each test.
    static uint32_t WindowId() { return SDL_GetWindowID(platform::GameWindow_Native()); }

    // A finger at the client pixel (x, y), given as SDL's normalised position.
    static void Finger(uint32_t type, int64_t finger, int32_t x, int32_t y) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.touchId = 1;
        event.tfinger.fingerId = finger;
        // The half pixel aims at the pixel's centre: x = 40 gives 40.5 / 200 = 0.2025, which
        // scales back to 40.5 and truncates to 40. Without it a float rounding error could land
        // just under 40 and read as 39.
        event.tfinger.x = (float(x) + 0.5f) / float(kWidth);
        event.tfinger.y = (float(y) + 0.5f) / float(kHeight);
        event.tfinger.windowID = WindowId();
        // SDL returns 1 for a queued event, 0 for a filtered one and a negative number on failure.
        // A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    // A mouse button carries whole client pixels, so the position needs no scaling as it does for
    // a finger.
    static void Button(uint32_t type, int32_t x, int32_t y) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        event.button.windowID = WindowId();
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    // Drains the queue in the order of the pushes. Until it runs, a pushed event has not reached
    // the contact table.
    static void Pump() {
        platform::WindowMessageRecord record;
        while (platform::GameWindow_PollMessage(&record)) Window_Procedure(record.message, record.wParam, record.lParam);
    }
    // Reads the live table, which changes during the pump, not the copy made by
    // TouchContacts_BeginFrame.
    static const TouchContact& Slot(int32_t slot) { return g_TouchContacts.live[slot]; }
};

// Follows one finger through down, move and lift. After each pump the table already shows the
// change, while the buttons and the mouse are read after the IO_Update that follows. Finger id 7
// lands in slot 0, so ids and slot numbers are separate things.
TEST_F(TouchContactsTest, TheFirstFingerTakesSlotZeroAndDrivesDeviceZerosLeftButton) {
    Finger(SDL_FINGERDOWN, 7, 40, 30);
    Pump();
    EXPECT_EQ(uint32_t(Slot(0).state), TOUCH_CONTACT_DOWN);
    EXPECT_EQ(Slot(0).x, 40);
    EXPECT_EQ(Slot(0).y, 30);
    EXPECT_EQ(Slot(0).pointerId, 7);
    EXPECT_FALSE(TouchContact_IsActive(Slot(1)));
    IO_Update();
    EXPECT_EQ(IO_ButtonPressed(1, 0), 1);
    EXPECT_EQ(IO_ButtonDown(1, 0), 1);
    EXPECT_EQ(IO_GetWindowMouseX(0), 40);
    EXPECT_EQ(IO_GetWindowMouseY(0), 30);

    Finger(SDL_FINGERMOTION, 7, 60, 35);
    Pump();
    // A moved contact is still a finger that is down, so the button stays held after the next
    // update.
    EXPECT_EQ(uint32_t(Slot(0).state), TOUCH_CONTACT_MOVED);
    IO_Update();
    EXPECT_EQ(IO_GetWindowMouseX(0), 60) << "the primary finger moves the mouse";
    EXPECT_EQ(IO_ButtonDown(1, 0), 1);

    Finger(SDL_FINGERUP, 7, 61, 36);
    Pump();
    EXPECT_FALSE(TouchContact_IsActive(Slot(0)));
    IO_Update();
    EXPECT_EQ(IO_ButtonReleased(1, 0), 1);
    EXPECT_EQ(IO_ButtonDown(1, 0), 0);
}

TEST_F(TouchContactsTest, ASecondFingerIsDeviceOnePressedHeldThenReleased) {
    Finger(SDL_FINGERDOWN, 1, 10, 10);
    Finger(SDL_FINGERDOWN, 2, 150, 80);
    Pump();
    EXPECT_EQ(Slot(1).pointerId, 2);
    EXPECT_EQ(uint32_t(Slot(1).state), TOUCH_CONTACT_DOWN);
    IO_Update();
    EXPECT_EQ(IO_ButtonPressed(1, 1), 1);
    EXPECT_EQ(IO_ButtonDown(1, 1), 1);
    EXPECT_EQ(IO_GetWindowMouseX(1), 150);
    EXPECT_EQ(IO_GetWindowMouseY(1), 80);
    EXPECT_EQ(IO_GetWindowMouseX(0), 10) << "only the first finger is the mouse";

    // A second update with no new event ends the pressed state, while the held state lasts until
    // the lift.
    IO_Update();
    EXPECT_EQ(IO_ButtonPressed(1, 1), 0);
    EXPECT_EQ(IO_ButtonDown(1, 1), 1);

    Finger(SDL_FINGERUP, 2, 150, 80);
    Pump();
    IO_Update();
    EXPECT_EQ(IO_ButtonReleased(1, 1), 1);
    EXPECT_EQ(IO_ButtonDown(1, 1), 0);
    EXPECT_EQ(IO_ButtonDown(1, 0), 1) << "the first finger still holds device 0";

    // Lifting the first finger while another is down, then touching again: the new finger takes
    // the free slot 0 but is not the mouse, as it came down while another finger was.
    Finger(SDL_FINGERDOWN, 3, 100, 50);
    // Finger 3 came down first and took slot 1, which finger 2 had freed. Lifting finger 1
    // therefore still leaves a finger down, and slot 0 is free for finger 4.
    Finger(SDL_FINGERUP, 1, 10, 10);
    Finger(SDL_FINGERDOWN, 4, 20, 20);
    Pump();
    EXPECT_EQ(Slot(0).pointerId, 4);
    EXPECT_EQ(Slot(1).pointerId, 3);
    IO_Update();
    EXPECT_EQ(IO_ButtonDown(1, 0), 0);
}

TEST_F(TouchContactsTest, TheHundredAndTwentyNinthFingerIsDropped) {
    // The bound is inclusive, so one finger more than the table holds comes down. Pumping after
    // each push keeps the SDL queue short.
    for (int64_t finger = 0; finger <= TOUCH_CONTACT_COUNT; ++finger) {
        Finger(SDL_FINGERDOWN, 1000 + finger, int32_t(finger % kWidth), 5);
        Pump();
    }
    for (int32_t slot = 0; slot < TOUCH_CONTACT_COUNT; ++slot) {
        EXPECT_TRUE(TouchContact_IsActive(Slot(slot))) << slot;
        // The last finger has the id 1000 + TOUCH_CONTACT_COUNT; finding it in a slot would mean
        // that it had pushed out an earlier finger.
        EXPECT_NE(Slot(slot).pointerId, 1000 + TOUCH_CONTACT_COUNT) << slot;
    }
    // Its lift and moves find no slot and change nothing.
    Finger(SDL_FINGERMOTION, 1000 + TOUCH_CONTACT_COUNT, 3, 3);
    Finger(SDL_FINGERUP, 1000 + TOUCH_CONTACT_COUNT, 3, 3);
    Pump();
    for (int32_t slot = 0; slot < TOUCH_CONTACT_COUNT; ++slot) EXPECT_TRUE(TouchContact_IsActive(Slot(slot))) << slot;
}

TEST_F(TouchContactsTest, TheLeftButtonAloneWritesSlotZero) {
    Button(SDL_MOUSEBUTTONDOWN, 33, 44);
    Pump();
    EXPECT_EQ(uint32_t(Slot(0).state), TOUCH_CONTACT_DOWN);
    EXPECT_EQ(Slot(0).x, 33);
    EXPECT_EQ(Slot(0).y, 44);
    Button(SDL_MOUSEBUTTONUP, 35, 46);
    Pump();
    // The release clears the state but still stores its own position, so (35, 46) replaces (33,
    // 44) in a slot that is no longer active.
    EXPECT_EQ(Slot(0).state, 0);
    EXPECT_EQ(Slot(0).x, 35);
    EXPECT_EQ(Slot(0).y, 46);
    EXPECT_FALSE(TouchContact_IsActive(Slot(1)));
}

TEST_F(TouchContactsTest, TheFrameCopyHoldsTheTableAsTheFrameBegan) {
    Finger(SDL_FINGERDOWN, 5, 40, 30);
    Pump();
    TouchContacts_BeginFrame();
    Finger(SDL_FINGERMOTION, 5, 90, 70);
    Finger(SDL_FINGERDOWN, 6, 10, 10);
    Pump();
    // The move to (90, 70) and finger 6 came after the copy was made, so they show in the live
    // table but not here until the next TouchContacts_BeginFrame.
    EXPECT_EQ(g_TouchContacts.atFrameStart[0].x, 40);
    EXPECT_EQ(g_TouchContacts.atFrameStart[0].y, 30);
    EXPECT_FALSE(TouchContact_IsActive(g_TouchContacts.atFrameStart[1]));
    EXPECT_EQ(Slot(0).x, 90);
    TouchContacts_BeginFrame();
    EXPECT_TRUE(TouchContact_IsActive(g_TouchContacts.atFrameStart[1]));
    IO_Init();
    EXPECT_FALSE(TouchContact_IsActive(g_TouchContacts.atFrameStart[0])) << "the input start-up empties the copy";
}

}  // namespace
