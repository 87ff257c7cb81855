/*
 * Drives the frame loop inside the test process, one pass or one frame at a time. A test loads
 * objects and rooms, calls Start, then runs a pass, a frame or the room change by hand. The world
 * records each handler call in calls, and an entry in actions lets a test run its own code inside
 * a handler, which is how rooms change and instances come and go in the middle of a pass. The
 * loop's state is global, so tests put back what they alter. The last two tests also replace the
 * clock and open a real window.
 */
#include "core/GameWorld.h"

#include "core/objects/EventPasses.h"
#include "core/frame/FrameLoop.h"
#include "core/datafile/GameData.h"
#include "core/frame/Window.h"
#include "core/instances/InstanceCommands.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomCommands.h"
#include "core/rooms/RoomTransitions.h"
#include "core/startup/Runner.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/Display.h"
#include "platform/displaydevice/DisplayDevice.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/instances/NewRoom.h"
#include "runtime/threads/Timing.h"
#include "core/startup/RunnerSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using datafile::EventDef;
using datafile::ObjectDef;
using datafile::RoomDef;
using world::RoomOf;
using world::GameWorld;

using world::ObjectOf;

// Handler codes of the object that has one for every pass and draw event.
enum Code : int {
    // The values are listed in the order a frame is expected to run them, and they also serve as
    // indexes into actions.
    BEGIN_STEP, ALARM_0, STEP, END_STEP,
    PRE_DRAW, DRAW_BEGIN, DRAW, DRAW_END, POST_DRAW, GUI_BEGIN, GUI, GUI_END,
};

// Binds one handler to every step pass and draw event. The subtype numbers do not follow the
// running order: 76 runs before 72, and 72 before 0.
ObjectDef EveryPass() {
    return ObjectOf("every", {{3, 1, BEGIN_STEP}, {2, 0, ALARM_0}, {3, 0, STEP}, {3, 2, END_STEP},
                            {8, 76, PRE_DRAW}, {8, 72, DRAW_BEGIN}, {8, 0, DRAW}, {8, 73, DRAW_END},
                            {8, 77, POST_DRAW}, {8, 74, GUI_BEGIN}, {8, 64, GUI}, {8, 75, GUI_END}});
}

class FrameLoopTest : public GameWorld {
protected:
    // Frames end with a collector step: the room's instances stay alive through the global object,
    // as in a loaded game.
    void SetUp() override {
        GameWorld::SetUp();
        GameData_CreateGlobalObject();
        // Room changes that end the game clear this flag, so each test starts with it set.
        g_Runner.running = 1;
    }
    void TearDown() override {
        g_Runner.running = 0;
        GameWorld::TearDown();
        // As at shutdown: the collector lets go of the global object and starts over.
        GC_ResetGlobals();
        GC_ResetGenerations();
    }
};

TEST_F(FrameLoopTest, TheStepPassesRunInOrderThenTheDrawEvents) {
    ASSERT_TRUE(Load({EveryPass()}, {RoomOf({0})}));
    Start();
    // An alarm of 1 reaches zero in the very next alarm pass, so it fires within this one frame.
    Instance_FindById(100001)->alarm[0] = 1;
    // Drops the calls recorded while the room was starting, leaving only the frame's own.
    calls.clear();
    Run_GameWork();
    EXPECT_EQ(Codes(), (std::vector<int>{BEGIN_STEP, ALARM_0, STEP, END_STEP, PRE_DRAW, DRAW_BEGIN, DRAW, DRAW_END,
                                         POST_DRAW, GUI_BEGIN, GUI, GUI_END}));
}

TEST_F(FrameLoopTest, EachDrawnFrameScrollsTheBackgrounds) {
    ASSERT_TRUE(Load({EveryPass()}, {RoomOf({0})}));
    Start();
    RoomBackground& background = Run_Room->backgrounds[2];
    background.x = 10;
    background.hspeed = 1.5f;
    background.vspeed = -2;
    Run_Draw();
    Run_Draw();
    // Two frames move x from 10 by 2 * 1.5 to 13, and y from 0 by 2 * -2 to -4.
    EXPECT_EQ(background.x, 13);
    EXPECT_EQ(background.y, -4);
}

TEST_F(FrameLoopTest, ChangesDeferredByAPassAreAppliedBeforeTheNextPass) {
    // An instance of "changer" becomes a "target" in its Begin Step: its Step is already the target's.
    ASSERT_TRUE(Load({ObjectOf("changer", {{3, 1, 0}, {3, 0, 1}}), ObjectOf("target", {{3, 0, 2}, {3, 2, 3}})},
                     {RoomOf({0})}));
    Start();
    actions[0] = [](TVObjectBase* self) { Command_InstanceChange(self, 1, false); };
    calls.clear();
    Run_Update();
    // Code 0 is the changer's Begin Step; 2 and 3 are the target's Step and End Step. Code 1, the
    // changer's own Step, would appear if the change waited until the frame's end.
    EXPECT_EQ(Codes(), (std::vector<int>{0, 2, 3}));
}

TEST_F(FrameLoopTest, ARoomChangeInBeginStepStopsTheFrameAndSwitchesAtItsEnd) {
    RoomDef second = RoomOf({});
    second.name = "rm_next";
    ASSERT_TRUE(Load({EveryPass()}, {RoomOf({0}), second}));
    Start();
    Instance_FindById(100001)->alarm[0] = 1;
    actions[BEGIN_STEP] = [](TVObjectBase*) { Command_RoomGoto(1); };
    calls.clear();
    Run_GameWork();
    EXPECT_EQ(Codes(), (std::vector<int>{BEGIN_STEP})) << "no alarm, step, end step or drawing";
    // The command only records the wanted room. The switch happens in Run_HandleRoomChange, which
    // returns false because the game goes on, and clears the request.
    EXPECT_EQ(NewRoom, 1);
    EXPECT_FALSE(Run_HandleRoomChange());
    EXPECT_EQ(Run_RoomIndex, 1);
    EXPECT_EQ(NewRoom, NEW_ROOM_NONE);
}

TEST_F(FrameLoopTest, AlarmsFireWhenTheyCountDownToZeroNotWhenSetToIt) {
    ASSERT_TRUE(Load({ObjectOf("alarmed", {{2, 0, 0}}), ObjectOf("silent", {})}, {RoomOf({0, 0, 1})}));
    Start();
    CInstance* counting = Instance_FindById(100001);
    CInstance* zero = Instance_FindById(100002);
    CInstance* unhandled = Instance_FindById(100003);
    counting->alarm[0] = 3;
    zero->alarm[0] = 0;
    unhandled->alarm[0] = 2;
    std::vector<int> firedAt;
    // The first alarm goes 3, 2, 1, 0 and fires in pass 3. The second starts at 0, so it never
    // counts down to zero and does not fire. The fourth pass shows that neither fires again and
    // that both rest at -1.
    for (int step = 1; step <= 4; ++step) {
        const size_t before = calls.size();
        Run_AlarmEvents();
        if (calls.size() > before) firedAt.push_back(step);
    }
    EXPECT_EQ(firedAt, std::vector<int>{3});
    EXPECT_EQ(calls.back().self, counting);
    EXPECT_EQ(counting->alarm[0], -1);
    EXPECT_EQ(zero->alarm[0], -1);
    EXPECT_EQ(unhandled->alarm[0], 2) << "an object without the handler keeps its alarm";
}

// Whichever pass destroys an instance, no later pass of that frame or of the next one steps it, and
// it has left the room by the end of the frame.
TEST_F(FrameLoopTest, AnInstanceDestroyedInAPassIsNeverSteppedAgain) {
    for (const int destroyingPass : {0, 1, 2}) {
        SCOPED_TRACE(destroyingPass);
        // The test framework sets the fixture up only once per test, so each round rebuilds the
        // world itself to start with both instances alive.
        TearDown();
        SetUp();
        ASSERT_TRUE(Load({ObjectOf("stepper", {{3, 1, 0}, {3, 0, 1}, {3, 2, 2}})}, {RoomOf({0, 0})}));
        Start();
        CInstance* victim = Instance_FindById(100002);
        size_t destroyedAt = 0;
        actions[destroyingPass] = [&](TVObjectBase* self) {
            // Acts once, and only from the first instance, so that the victim is still waiting for
            // its turn in the same pass.
            if (destroyedAt || static_cast<CInstance*>(self)->id != 100001) return;
            victim->DestroyWithoutEvent();
            // The running call is already recorded when its action runs, so this is the index of
            // the first call after the destruction, and zero can stand for "not yet".
            destroyedAt = calls.size();
        };
        calls.clear();
        Run_GameWork();
        Run_GameWork();
        ASSERT_GT(destroyedAt, 0u);
        // The victim's pointer is only compared here, not followed, since the instance may be gone
        // by now.
        for (size_t i = destroyedAt; i < calls.size(); ++i) EXPECT_NE(calls[i].self, victim) << "call " << i;
        EXPECT_EQ(Run_Room->activeList.count, 1);
        EXPECT_EQ(Instance_FindById(100002), nullptr);
    }
}

TEST_F(FrameLoopTest, AnInstanceMadeByAnAlarmIsNotCountedInThatPass) {
    ASSERT_TRUE(Load({ObjectOf("spawner", {{2, 0, 0}})}, {RoomOf({0})}));
    Start();
    CInstance* made = nullptr;
    actions[0] = [&made](TVObjectBase*) {
        made = Command_InstanceCreateDepth(0, 0, 0, 0, nullptr, nullptr);
        // Had the pass reached the new instance, its alarm would have gone from 1 to 0 and run
        // this same handler again. Finding it still at 1 proves that it was left out.
        made->alarm[0] = 1;
    };
    Instance_FindById(100001)->alarm[0] = 1;
    Run_AlarmEvents();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->alarm[0], 1);
}

TEST_F(FrameLoopTest, GameEndAndAbortStopTheLoopRestartStartsAgain) {
    ASSERT_TRUE(Load({ObjectOf("o", {{7, 3, 0}, {7, 2, 1}})}, {RoomOf({0})}));
    Start();
    calls.clear();
    NewRoom = NEW_ROOM_RESTART;
    EXPECT_FALSE(Run_HandleRoomChange());
    EXPECT_EQ(Codes(), (std::vector<int>{0, 1})) << "game end, then game start";
    EXPECT_EQ(g_Runner.running, 1);
    for (int32_t end : {NEW_ROOM_GAME_END, NEW_ROOM_ABORT}) {
        // Each ending clears the flag, so it is set again to show that the second one clears it
        // too.
        g_Runner.running = 1;
        NewRoom = end;
        EXPECT_TRUE(Run_HandleRoomChange());
        EXPECT_EQ(g_Runner.running, 0);
    }
    // This global outlives the test, and a request left in it would reach the next one.
    NewRoom = NEW_ROOM_NONE;
}

// A clock that moves only when the thread waits, and a timer that always wakes 2 ms late.
int64_t s_steppedNow = 0;
int64_t ReadSteppedClock() { return s_steppedNow; }
// Moves the clock to 2000 microseconds past the due time. The maximum keeps it from running
// backwards when that moment has already gone by.
void WakeLate(int64_t due) { s_steppedNow = std::max(s_steppedNow, due + 2000); }

TEST_F(FrameLoopTest, LateWakesDoNotSlowTheRateDown) {
    majorVersion = 1;  // the room's speed of 60 paces the frames
    ASSERT_TRUE(Load({}, {RoomOf({})}));
    Start();
    const int32_t margin = g_RunnerSettings.sleepMargin;
    g_RunnerSettings.sleepMargin = 1;
    s_steppedNow = 1000000;
    Timing_SetDevice({ReadSteppedClock, WakeLate});
    // Runs after the stepped clock is in place, so that the stored frame times come from it and
    // not from the real clock.
    Run_ResetFrameClocks();
    Run_Frame();
    Run_Frame();
    const int64_t second = Run_FrameClock.lastFrameStart;
    for (int i = 0; i < 9; ++i) Run_Frame();
    // One second divided by 60 is 16666 whole microseconds, so nine frames take 149994. If each
    // late wake pushed the next due time back, 9 * 2000 = 18000 more would show up here.
    EXPECT_EQ(Run_FrameClock.lastFrameStart - second, 9 * 16666) << "each frame is due a period after the last was";
    Timing_SetDevice({nullptr, nullptr});
    g_RunnerSettings.sleepMargin = margin;
    Run_FrameClock = FrameClockState();
}

}  // namespace

// A window resized by the game keeps its swap chain and frame target for nine frames of the
// countdown; the tenth frame resets the display and presents at the new size.
TEST_F(FrameLoopTest, AResizedWindowReachesTheSwapChainAndFrameTargetTenFramesLater) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(Load({}, {RoomOf({})}));
    g_GameData.infoFlags |= HEADER_FLAG_SIZEABLE;
    Window_Create(64, 48);
    ASSERT_TRUE(Runner_InitGraphics());
    Start();
    // Pacing is not under test here, so the ten frames run without waiting.
    Run_FrameClock.waitEnabled = false;
    Window_SetSize(96, 64);
    for (int frame = 1; frame <= 10; ++frame) {
        SCOPED_TRACE(frame);
        Run_Frame();
        const uint32_t width = frame < 10 ? 64 : 96, height = frame < 10 ? 48 : 64;
        std::vector<uint8_t> pixels;
        platform::UINT w = 0, h = 0;
        ASSERT_TRUE(platform::SwapChain_ReadBackBuffer(g_Display.swapChain, &pixels, &w, &h));
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        ASSERT_NE(GR_Frame_Target(), nullptr);
        EXPECT_EQ(uint32_t(GR_Frame_Target()->width), width);
        EXPECT_EQ(uint32_t(GR_Frame_Target()->height), height);
    }
    // Brings back the default clock state, as waiting was turned off above. The graphics are then
    // shut down before the window they present to is destroyed.
    Run_FrameClock = FrameClockState();
    GR_D3D_Terminate();
    Window_Destroy();
}
