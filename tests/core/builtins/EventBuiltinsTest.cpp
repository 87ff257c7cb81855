/*
 * Exercises the builtins that run events, read and set alarms and change the game speed. Objects
 * are loaded with numeric codes in place of handler bodies; when an event runs, the fixture
 * records the code, self and event object in calls, and runs the function stored in actions for
 * that code. Tests trigger an event through a builtin or an engine pass and then compare the
 * recorded order. The room must be started before the two instances can be looked up.
 */
#include "core/BuiltinWorld.h"

#include "core/objects/AsyncEvents.h"
#include "core/objects/EventPasses.h"
#include "data/structures/DSMapServices.h"
#include "runtime/ReportCapture.h"
#include "runtime/instances/EventContext.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "simulation/FrameClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using world::BuiltinWorld;
using world::ObjectOf;
using world::RoomOf;

// These are the third number in the event triples given to ObjectOf, after the event type and
// subtype.
enum Code : int { GRAND_STEP, CHILD_STEP, LONE_STEP, USER_13, ASYNC_69 };
// The values are positions in the list passed to Load, so the two orders must stay the same.
// Parents and room contents refer to objects by these numbers.
enum Object : int32_t { GRAND, PARENT, CHILD, LONE };

class EventBuiltinsTest : public BuiltinWorld {
protected:
    void SetUp() override {
        BuiltinWorld::SetUp();
        // The parent has no Step handler of its own: it holds a copy of the grandparent's.
        ASSERT_TRUE(Load({ObjectOf("grand", {{3, 0, GRAND_STEP}}), ObjectOf("parent", {}, GRAND),
                          ObjectOf("child", {{3, 0, CHILD_STEP}, {7, 13, USER_13}, {7, 69, ASYNC_69}}, PARENT),
                          ObjectOf("lone", {{3, 0, LONE_STEP}})},
                         {RoomOf({CHILD, LONE})}));
        Start();
        // Room instances are numbered from 100001 in the order the room lists them, so CHILD comes
        // first and LONE second.
        child = Instance_FindById(100001);
        lone = Instance_FindById(100002);
    }
    void TearDown() override {
        // The clock is a global that game_set_speed changes, so a fresh one is put in its place.
        GameSpeedClock = CFrameClock();
        BuiltinWorld::TearDown();
    }

    CInstance* child = nullptr;
    CInstance* lone = nullptr;
};

TEST_F(EventBuiltinsTest, EventInheritedClimbsToTheNearestAncestorWithAHandler) {
    actions[CHILD_STEP] = [this](TVObjectBase* self) { Call("event_inherited", {}, self); };
    actions[LONE_STEP] = [this](TVObjectBase* self) { Call("event_inherited", {}, self); };
    ReportCapture capture;
    Run_StepEvents(STEP_NORMAL);
    // The child's handler calls up past the parent, which has merely a copy, and the grandparent's
    // handler runs once rather than once for each level. The lone object's call adds nothing.
    EXPECT_EQ(Codes(), (std::vector<int>{CHILD_STEP, GRAND_STEP, LONE_STEP}));
    EXPECT_EQ(calls[1].self, child);
    EXPECT_EQ(calls[1].eventObject, GRAND) << "the handler runs as the grandparent's";
    EXPECT_TRUE(capture.Lines().empty()) << "an object without a parent runs nothing and reports nothing";
}

TEST_F(EventBuiltinsTest, EventInheritedOutsideAnEventIsReported) {
    ReportCapture capture;
    // An object index of -1 means that no event is running, so there is no object whose parent
    // could be searched.
    Event_Context.objectIndex = -1;
    Call("event_inherited", {}, child);
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ERROR!!! :: Attempt to dispatch event on non-instance object\n"});
}

TEST_F(EventBuiltinsTest, EventUserAndEventPerformRunSelfsOwnHandlers) {
    // User event 3 is stored as subtype 10 + 3 = 13 of event type 7, which is the handler the
    // child was loaded with.
    Call("event_user", {3}, child);
    Call("event_perform", {3, 0}, lone);
    // The lone object does not descend from GRAND, so this handler is found through the object
    // named in the call and not through inheritance.
    Call("event_perform_object", {GRAND, 3, 0}, lone);
    EXPECT_EQ(Codes(), (std::vector<int>{USER_13, LONE_STEP, GRAND_STEP}));
    EXPECT_EQ(calls[2].self, lone) << "another object's handler runs on self";
}

TEST_F(EventBuiltinsTest, EventPerformAsyncDeliversTheMapOnTheNextPass) {
    const int32_t map = DS_CreateMapFromPairs(0);
    Call("event_perform_async", {69, double(map)}, child);
    // The request is merely queued at this point. The handler runs when the async requests are
    // processed below.
    EXPECT_TRUE(calls.empty());
    Async_ProcessRequests();
    EXPECT_EQ(Codes(), std::vector<int>{ASYNC_69});
}

TEST_F(EventBuiltinsTest, AlarmsOutsideTheTwelveReadMinusOneAndDoNotChange) {
    Call("alarm_set", {2, 7}, child);
    EXPECT_EQ(Real("alarm_get", {2}, child), 7);
    // Valid alarms run from 0 to 11, so 12 is the first index past the end. The write is ignored,
    // and reading it back gives -1 instead of 5.
    Call("alarm_set", {12, 5}, child);
    EXPECT_EQ(Real("alarm_get", {12}, child), -1);
    EXPECT_EQ(Real("alarm_get", {-1}, child), -1);

    TVObjectBase* plain = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Call("alarm_set", {0, 5}, plain);
    EXPECT_EQ(Real("alarm_get", {0}, plain), -1) << "a plain struct has no alarms";
}

TEST_F(EventBuiltinsTest, GameSpeedReadsAndSetsTheGameSpeedClock) {
    struct Case {
        const char* name;
        double value, type;
        double fps, frameTime;
    };
    // The rows build on one another. A frame time of 20000 microseconds gives 1000000 / 20000 = 50
    // frames per second, and the unknown type in the next row must leave exactly those two figures
    // in place.
    const Case cases[] = {
        {"60 per second", 60, 0, 60, 1000000.0 / 60},
        {"a frame time of 20000 microseconds", 20000, 1, 50, 20000},
        {"an unknown type changes nothing", 30, 2, 50, 20000},
        {"0 measures the rate", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Call("game_set_speed", {c.value, c.type});
        EXPECT_DOUBLE_EQ(Real("game_get_speed", {0}), c.fps) << c.name;
        EXPECT_DOUBLE_EQ(Real("game_get_speed", {1}), c.frameTime) << c.name;
    }
    // Sets a known speed first, so that the refused -1 can be seen to leave 60 untouched.
    Call("game_set_speed", {60, 0});
    ReportCapture capture;
    Call("game_set_speed", {-1, 0});
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ERROR!!! :: game_set_speed() - game time can't run backwards\n"});
    EXPECT_EQ(Real("game_get_speed", {0}), 60);
}

}  // namespace
