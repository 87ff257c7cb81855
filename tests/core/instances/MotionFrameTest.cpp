#include "core/GameWorld.h"

#include "core/frame/FrameLoop.h"
#include "core/instances/InstanceCommands.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "core/services/Paths.h"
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
        for (int32_t i = 0; i < 3; ++i) At(i)->SetPosition(10 + 20 * float(i), 20);
    }
    void TearDown() override {
        Path_FreeAll();
        Variable_BuiltIn_Free();
        GameWorld::TearDown();
    }

    static CInstance* At(int32_t i) { return Instance_FindById(100001 + i); }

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
    };
    const auto line = [] { return Path_Add(new CPath({{0, 0, 100}, {100, 0, 100}}, false)); };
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
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        bool started = false;
        actions[1] = [&](TVObjectBase* self) {
            auto* instance = static_cast<CInstance*>(self);
            if (instance == At(1) && !std::exchange(started, true)) test.start(instance);
        };
        Run_Update();
        for (int32_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(At(i)->x, test.after[i].first);
            EXPECT_FLOAT_EQ(At(i)->y, test.after[i].second);
            EXPECT_FLOAT_EQ(At(i)->xPrevious, 10 + 20 * float(i));
            EXPECT_FLOAT_EQ(At(i)->yPrevious, 20);
        }
        TearDown();
        SetUp();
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
