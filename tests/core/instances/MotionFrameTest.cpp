#include "core/GameWorld.h"

#include "core/frame/FrameLoop.h"
#include "core/instances/InstanceCommands.h"
#include "core/instances/MotionPass.h"
#include "core/rooms/DeferredChanges.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "support/MakePath.h"
#include "core/variables/BuiltinGlobals.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/code/VariableAccess.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/values/Array.h"
#include "runtime/values/Value.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

// Three instances at rest at (10, 20), (30, 20) and (50, 20) whose object has a Step handler; the
// builtin variables are registered as the runner registers them.
class MotionFrameTest : public world::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        Runner_SetBuiltinVariableLists();
        Variable_BuiltIn_Init();
        ASSERT_TRUE(Load({world::ObjectOf("mover", {{3, 0, 1}})}, {world::RoomOf({0, 0, 0})}));
        Start();
        for (int32_t i = 0; i < 3; ++i) {
            At(i)->SetPosition(10 + 20 * float(i), 20);
            // As a frame would have left them: an instance out of the room at the frame start
            // keeps these.
            At(i)->xPrevious = At(i)->x;
            At(i)->yPrevious = At(i)->y;
        }
    }
    void TearDown() override {
        Path_FreeAll();
        Variable_BuiltIn_Free();
        GameWorld::TearDown();
    }

    static CInstance* At(int32_t i) { return Instance_FindById(100001 + i); }

    // An instance a case made, for its own check.
    static inline CInstance* s_copy = nullptr;

    // The builtin variable write that compiled code makes.
    static void Write(CInstance* self, const char* name, double number) {
        RValue value;
        Value_InitReal(&value, number);
        EXPECT_TRUE(Variable_SetValue(self, Variable_BuiltIn_Find(name), ARRAY_NO_INDEX, &value)) << name;
    }
};

// Whatever sets an instance moving during the step, by whichever route, moves it in the motion pass
// of that same frame; an instance left at rest stays where it is, and every instance's previous
// position is where the frame found it.
TEST_F(MotionFrameTest, AnInstanceSetMovingInTheStepMovesInThatFrame) {
    struct Case {
        const char* name;
        // Run once, by the step of the instance it is given (the second of the three).
        std::function<void(CInstance* self)> start;
        std::vector<std::pair<float, float>> after;  // the positions of the three after the frame
        // Run before the frame, outside any event.
        std::function<void()> before = [] {};
    };
    const auto line = [] { return MakePath({{0, 0, 100}, {100, 0, 100}}, false); };
    const std::vector<Case> cases = {
        {"nothing", [](CInstance*) {}, {{10, 20}, {30, 20}, {50, 20}}},
        {"hspeed written as a variable", [](CInstance* self) { Write(self, "hspeed", 2); },
         {{10, 20}, {32, 20}, {50, 20}}},
        {"speed and direction written as variables",
         [](CInstance* self) { Write(self, "direction", 270); Write(self, "speed", 3); },
         {{10, 20}, {30, 23}, {50, 20}}},
        {"gravity written as a variable", [](CInstance* self) { Write(self, "gravity", 1); },
         {{10, 20}, {30, 21}, {50, 20}}},
        {"friction alone leaves a still instance still", [](CInstance* self) { Write(self, "friction", 1); },
         {{10, 20}, {30, 20}, {50, 20}}},
        {"friction slows a speed set beside it",
         [](CInstance* self) { Write(self, "hspeed", -4); Write(self, "friction", 1); },
         {{10, 20}, {27, 20}, {50, 20}}},
        {"motion added", [](CInstance* self) { self->AddMotion(0, 5); }, {{10, 20}, {35, 20}, {50, 20}}},
        {"an earlier instance set moving from a later one's step",
         [](CInstance*) { At(0)->SetVSpeed(-1); }, {{10, 19}, {30, 20}, {50, 20}}},
        {"a later instance set moving from an earlier one's step",
         [](CInstance*) { At(2)->SetHSpeed(1); }, {{10, 20}, {30, 20}, {51, 20}}},
        {"a path started at 10 a step, relative to where it stands",
         [line](CInstance* self) { self->StartPath(line(), 10, 1, 0, true, PATH_END_STOP); },
         {{10, 20}, {40, 20}, {50, 20}}},
        {"a path taken away again", [line](CInstance* self) {
             self->StartPath(line(), 10, 1, 0, true, PATH_END_STOP);
             self->StartPath(-1, 0, 1, 0, true, PATH_END_STOP);
         },
         {{10, 20}, {30, 20}, {50, 20}}},
        {"gravity written as a variable pulls along gravity_direction",
         [](CInstance* self) { Write(self, "gravity_direction", 0); Write(self, "gravity", 2); },
         {{10, 20}, {32, 20}, {50, 20}}},
        {"a copy of an instance set moving moves at the end of the room",
         [](CInstance* self) {
             self->SetHSpeed(2);
             s_copy = Command_InstanceCopy(self, false);
         },
         {{10, 20}, {32, 20}, {50, 20}}},
        {"an instance moving when deactivated in the step stays", [](CInstance* self) { self->Deactivate(); },
         {{10, 20}, {30, 20}, {50, 20}}, [] { At(1)->SetHSpeed(2); }},
        {"an instance set moving while deactivated moves once activated",
         [](CInstance*) { Instance_FindById(100003)->Activate(); },
         {{10, 20}, {30, 20}, {50, 23}},
         [] {
             At(2)->Deactivate();
             Run_ApplyDeferredChanges();
             Instance_FindById(100003)->SetVSpeed(3);
             Run_MotionPass();  // finds it out of the room: it must stay, and stay moving
         }},
    };
    for (const Case& test : cases) {
      // Warmed: each instance moved in an earlier frame and came to rest, so the pass has already
      // seen and dropped it before the case sets it moving again.
      for (const bool warmed : {false, true}) {
        SCOPED_TRACE(test.name);
        SCOPED_TRACE(warmed ? "after moving and coming to rest" : "never moved");
        actions[1] = nullptr;
        if (warmed) {
            for (int32_t i = 0; i < 3; ++i) At(i)->SetHSpeed(1);
            Run_Update();
            for (int32_t i = 0; i < 3; ++i) At(i)->SetHSpeed(0);
            Run_Update();
            for (int32_t i = 0; i < 3; ++i) At(i)->SetPosition(10 + 20 * float(i), 20);
            Run_Update();
        }
        s_copy = nullptr;
        test.before();
        bool started = false;
        actions[1] = [&](TVObjectBase* self) {
            auto* instance = static_cast<CInstance*>(self);
            if (instance == At(1) && !std::exchange(started, true)) test.start(instance);
        };
        Run_Update();
        for (int32_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const CInstance* instance = Instance_FindById(100001 + i);
            EXPECT_FLOAT_EQ(instance->x, test.after[i].first);
            EXPECT_FLOAT_EQ(instance->y, test.after[i].second);
            EXPECT_FLOAT_EQ(instance->xPrevious, 10 + 20 * float(i));
            EXPECT_FLOAT_EQ(instance->yPrevious, 20);
        }
        if (s_copy) {
            EXPECT_FLOAT_EQ(s_copy->x, 32) << "the copy";
            EXPECT_EQ(Run_Room->activeList.tail, s_copy);
        }
        TearDown();
        SetUp();
      }
    }
}

// Instances made, destroyed or deactivated by a step take their previous positions and advance
// their images only in frames that find them in the room.
TEST_F(MotionFrameTest, PreviousPositionsAndImagesFollowTheRoomAtEachFrameStart) {
    CInstance* made = nullptr;
    bool changed = false;
    actions[1] = [&](TVObjectBase* self) {
        if (self != At(1) || std::exchange(changed, true)) return;
        made = Command_InstanceCreateDepth(0, 70, 20, 0, nullptr, nullptr);
        made->SetHSpeed(5);
        At(0)->Deactivate();
        At(2)->DestroyWithEvent();
    };
    const float image = At(0)->imageIndex;
    Run_Update();
    Run_Room->RemoveDestroyedInstances(false);
    ASSERT_NE(made, nullptr);
    EXPECT_FLOAT_EQ(made->x, 75) << "moved in the frame that made it";
    EXPECT_FLOAT_EQ(made->xPrevious, 70) << "where it was made";
    EXPECT_FLOAT_EQ(made->imageIndex, image) << "not advanced in the frame that made it";
    EXPECT_FLOAT_EQ(At(0)->imageIndex, image + 1) << "advanced before it was deactivated";

    At(0)->SetPosition(12, 22);
    Run_Update();
    EXPECT_FLOAT_EQ(made->xPrevious, 75);
    EXPECT_FLOAT_EQ(made->x, 80);
    EXPECT_FLOAT_EQ(made->imageIndex, image + 1);
    EXPECT_FLOAT_EQ(At(0)->xPrevious, 10) << "a deactivated instance keeps its previous position";
    EXPECT_FLOAT_EQ(At(0)->imageIndex, image + 1) << "and its image";
    EXPECT_EQ(At(2), nullptr);
}

}  // namespace

namespace {

// Five instances at (10, 20) .. (90, 20) whose object has a Step handler (1) and an End of Path
// handler (2) that records the instances whose path ended, in order.
class MotionOrderTest : public world::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        ASSERT_TRUE(Load({world::ObjectOf("mover", {{3, 0, 1}, {7, 8, 2}})}, {world::RoomOf({0, 0, 0, 0, 0})}));
        Start();
        for (int32_t i = 0; i < 5; ++i) At(i)->SetPosition(10 + 20 * float(i), 20);
        line_ = MakePath({{0, 0, 100}, {100, 0, 100}}, false);
        actions[2] = [this](TVObjectBase* self) { ended.push_back(static_cast<CInstance*>(self)); };
    }
    void TearDown() override {
        Path_FreeAll();
        GameWorld::TearDown();
    }

    static CInstance* At(int32_t i) { return Instance_FindById(100001 + i); }
    // A relative path that ends in the next motion pass.
    void EndingPath(CInstance* instance) { instance->StartPath(line_, 100, 1, 0, true, PATH_END_STOP); }

    std::vector<CInstance*> ended;
    int32_t line_ = -1;
};

// Paths that end in the same pass raise their End of Path events in the room's order, whatever
// order they were started in and however the room's order changed since.
TEST_F(MotionOrderTest, EndOfPathEventsFollowTheRoomOrder) {
    EndingPath(At(3));
    EndingPath(At(1));
    Run_Update();
    EXPECT_EQ(ended, (std::vector<CInstance*>{At(1), At(3)})) << "started later, earlier in the room";

    // Deactivated and activated again, the first instance goes to the end of the room.
    At(0)->Deactivate();
    Run_ApplyDeferredChanges();
    At(0)->Activate();
    Run_ApplyDeferredChanges();
    ended.clear();
    EndingPath(At(0));
    EndingPath(At(4));
    EndingPath(At(2));
    Run_Update();
    EXPECT_EQ(ended, (std::vector<CInstance*>{At(2), At(4), At(0)}));
}

// An End of Path handler may set other instances moving and make new ones: those after the
// instance in the room move in that same pass, those before it from the next one.
TEST_F(MotionOrderTest, InstancesSetMovingByAnEndOfPathHandlerMoveAsTheRoomWalkReachesThem) {
    CInstance* made = nullptr;
    actions[2] = [&](TVObjectBase*) {
        At(1)->SetHSpeed(1);
        At(4)->SetHSpeed(1);
        made = Command_InstanceCreateDepth(0, 110, 20, 0, nullptr, nullptr);
        made->SetHSpeed(1);
        At(3)->DestroyWithEvent();
    };
    EndingPath(At(2));
    At(3)->SetVSpeed(2);
    Run_Update();
    ASSERT_NE(made, nullptr);
    EXPECT_FLOAT_EQ(At(1)->x, 30) << "before the handler's instance";
    EXPECT_FLOAT_EQ(At(4)->x, 91) << "after it";
    EXPECT_FLOAT_EQ(made->x, 111) << "made by the handler, at the end of the room";
    Run_Room->RemoveDestroyedInstances(false);
    EXPECT_EQ(At(3), nullptr);

    Run_Update();
    EXPECT_FLOAT_EQ(At(1)->x, 31);
    EXPECT_FLOAT_EQ(At(4)->x, 92);
    EXPECT_FLOAT_EQ(made->x, 112);
    EXPECT_FLOAT_EQ(At(0)->x, 10);
}

// A persistent room keeps its moving instances while another room runs, and they move again when
// it runs again; an instance carried between rooms moves in each; a destroyed one is gone from
// the frames after.
using MotionRoomTest = world::GameWorld;

TEST_F(MotionRoomTest, MovingInstancesFollowTheirRoom) {
    ASSERT_TRUE(Load({world::ObjectOf("mover"), world::ObjectOf("kept", {}, -1, true)},
                     {world::RoomOf({0, 0, 1}, true), world::RoomOf({0})}));
    Start();
    CInstance* stays = Instance_FindById(100001);
    CInstance* destroyed = Instance_FindById(100002);
    CInstance* kept = Instance_FindById(100003);
    for (CInstance* instance : {stays, destroyed, kept}) {
        instance->SetPosition(0, 0);
        instance->SetHSpeed(1);
    }
    destroyed->DestroyWithEvent();
    Run_Update();
    Run_Room->RemoveDestroyedInstances(false);
    EXPECT_FLOAT_EQ(stays->x, 1);
    EXPECT_FLOAT_EQ(kept->x, 1);

    Run_SwitchRoom(1);
    CInstance* other = Run_Room->activeList.head;
    ASSERT_NE(other, kept);
    other->SetPosition(0, 0);
    other->SetVSpeed(1);
    Run_Update();
    EXPECT_FLOAT_EQ(stays->x, 1) << "its room is not running";
    EXPECT_FLOAT_EQ(kept->x, 2) << "carried";
    EXPECT_FLOAT_EQ(other->y, 1);

    Run_SwitchRoom(0);
    Run_Update();
    EXPECT_FLOAT_EQ(stays->x, 2) << "its room runs again";
    EXPECT_FLOAT_EQ(kept->x, 3);
}

}  // namespace
