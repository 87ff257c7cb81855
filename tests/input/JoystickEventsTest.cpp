/*
 * Runs the joystick event pass against SDL's virtual joystick and compares the codes of the
 * handlers that ran. Plug attaches and opens the device, a test sets its axis or buttons, and Pass
 * clears the calls, runs the events once and returns the codes. What a pass found when it looked
 * for devices is remembered, so a joystick plugged in after one needs Joystick_ResetState or
 * Run_DetectJoysticks before it is seen.
 */
#include "core/GameWorld.h"

#include "core/startup/RunnerSettings.h"
#include "input/JoystickEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// SECOND_LEFT belongs to the second joystick's event, 31, and is in no expected list, so it shows
// up if the first stick's input reaches the wrong joystick.
enum Code : int { STICK_LEFT, STICK_RIGHT, BUTTON_3, SECOND_LEFT };

// An object with joystick handlers of both joysticks, and SDL's virtual joystick as the first.
class JoystickEventsTest : public world::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        Joystick_ResetState();
        ASSERT_TRUE(Load({world::ObjectOf("obj", {{6, 16, STICK_LEFT}, {6, 17, STICK_RIGHT}, {6, 23, BUTTON_3},
                                                  {6, 31, SECOND_LEFT}})},
                         {world::RoomOf({0})}));
        Start();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    }
    // Runs even when SetUp failed, hence the checks; the stick is closed before its device is
    // detached.
    void TearDown() override {
        if (stick_) SDL_JoystickClose(stick_);
        if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
        Joystick_ResetState();
        g_RunnerSettings.noDirectInput = false;
        GameWorld::TearDown();
    }

    void Plug() {
        device_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 8, 0);
        ASSERT_GE(device_, 0) << SDL_GetError();
        stick_ = SDL_JoystickOpen(device_);
        ASSERT_NE(stick_, nullptr) << SDL_GetError();
    }
    std::vector<int> Pass() {
        calls.clear();
        Run_JoystickEvents();
        return Codes();
    }

    int device_ = -1;
    SDL_Joystick* stick_ = nullptr;
};

TEST_F(JoystickEventsTest, AStickHeldLeftWithButton3DownGivesBothEventsInOneStep) {
    Plug();
    SDL_JoystickSetVirtualAxis(stick_, 0, -32768);
    // SDL counts buttons from 0, so index 2 is button 3.
    SDL_JoystickSetVirtualButton(stick_, 2, 1);
    EXPECT_EQ(Pass(), (std::vector<int>{STICK_LEFT, BUTTON_3}));
    SDL_JoystickSetVirtualAxis(stick_, 0, 0);
    SDL_JoystickSetVirtualButton(stick_, 2, 0);
    EXPECT_EQ(Pass(), std::vector<int>{}) << "centred, nothing held";
}

TEST_F(JoystickEventsTest, NothingFiresWithoutADeviceOrUnderNoDirectInput) {
    EXPECT_EQ(Pass(), std::vector<int>{}) << "no joystick";
    Joystick_ResetState();
    Plug();
    SDL_JoystickSetVirtualAxis(stick_, 0, 32767);
    g_RunnerSettings.noDirectInput = true;
    EXPECT_EQ(Pass(), std::vector<int>{});
    g_RunnerSettings.noDirectInput = false;
    EXPECT_EQ(Pass(), std::vector<int>{STICK_RIGHT});
}

TEST_F(JoystickEventsTest, AJoystickPluggedInLaterIsFoundWhenDevicesChange) {
    EXPECT_EQ(Pass(), std::vector<int>{});
    Plug();
    SDL_JoystickSetVirtualAxis(stick_, 0, -32768);
    EXPECT_EQ(Pass(), std::vector<int>{}) << "not probed again yet";
    Run_DetectJoysticks();
    EXPECT_EQ(Pass(), std::vector<int>{STICK_LEFT});
}

}  // namespace
