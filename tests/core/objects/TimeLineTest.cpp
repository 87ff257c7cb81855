/*
 * Checks timelines, which are lists of moments kept in step order, first on their own and then as
 * an instance plays them. In the second part a world is entered with timeline definitions, one of
 * them is usually assigned to the room's single instance, and timeline passes are run. The handler
 * that moments share notes the pass and the moment's step, and the tests compare that record with
 * the expected runs. Tests that loop over cases reset the world after each one and enter it again
 * before touching the instance.
 */
#include "core/GameWorld.h"

#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "core/timelines/TimeLine.h"
#include "core/timelines/TimeLineEvents.h"
#include "core/timelines/TimeLineTable.h"
#include "runtime/diagnostics/ErrorServices.h"
#include "runtime/instances/EventContext.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/NewRoom.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using datafile::MomentDef;
using datafile::TimelineDef;
using world::GameWorld;
using world::ObjectOf;
using world::RoomOf;

// The handler every moment of the test timelines runs.
constexpr int kMoment = 1;

// Moments running script 100 + their step, for the moment routines alone.
void AddMoments(CTimeLine& timeline, const std::vector<int32_t>& steps) {
    // Steps 10, 5, 7 get functions 110, 105, 107, so an entry parted from its step while being
    // sorted in would show.
    for (int32_t step : steps) timeline.AddScriptMoment(step, 100 + step);
}

std::vector<int32_t> Steps(const CTimeLine& timeline) {
    std::vector<int32_t> steps;
    for (int32_t k = 0; k < timeline.MomentCount(); ++k) steps.push_back(timeline.GetMomentTime(k));
    return steps;
}

std::vector<int32_t> Functions(const CTimeLine& timeline) {
    std::vector<int32_t> functions;
    for (int32_t k = 0; k < timeline.MomentCount(); ++k) {
        const TimeLineEntry entry = timeline.GetMomentEntry(k);
        // An entry with nothing to run becomes -1, which keeps the result as long as the one from
        // Steps.
        functions.push_back(entry.IsEmpty() ? -1 : entry.FunctionIndex());
    }
    return functions;
}

TEST(TimeLineMomentsTest, SearchesByPosition) {
    CTimeLine timeline;
    AddMoments(timeline, {0, 10, 20});
    const struct {
        double position;
        int32_t first, last;
    } cases[] = {
        {-1, 0, -1}, {0, 0, 0}, {0.5, 1, 0}, {10, 1, 1}, {19.9, 2, 1}, {20, 2, 2}, {20.5, 3, 2},
    };
    // The first search gives the earliest moment at or after the position, the second the latest
    // at or before it. On a moment both agree: 10 gives 1 and 1. Between moments they cross, so
    // 0.5 gives 1 and 0, an empty range. Past the end the first is the moment count, 3; before the
    // start the second is -1.
    for (const auto& c : cases) {
        EXPECT_EQ(timeline.FirstMomentFrom(c.position), c.first) << c.position;
        EXPECT_EQ(timeline.LastMomentUpTo(c.position), c.last) << c.position;
    }
    const CTimeLine empty;
    EXPECT_EQ(empty.FirstMomentFrom(5), 0);
    EXPECT_EQ(empty.LastMomentUpTo(5), -1);
    EXPECT_EQ(timeline.FindMoment(10), 1);
    EXPECT_EQ(timeline.FindMoment(11), -1);
    EXPECT_TRUE(timeline.GetMomentEntry(3).IsEmpty());
    // An index out of range reads as step 0, which is also a valid step, so the time alone does
    // not show that a moment exists.
    EXPECT_EQ(timeline.GetMomentTime(-1), 0);
}

TEST(TimeLineMomentsTest, MomentsStayInStepOrderAsTheyAreEdited) {
    CTimeLine timeline;
    AddMoments(timeline, {10, 5, 7});
    EXPECT_EQ(Steps(timeline), (std::vector<int32_t>{5, 7, 10}));

    // Adding at a step that has a moment changes nothing; setting replaces what it runs.
    timeline.AddScriptMoment(7, 1);
    timeline.SetScriptMoment(7, 2);
    // Step 8 has no moment, and setting does not create one.
    timeline.SetScriptMoment(8, 3);
    EXPECT_EQ(Steps(timeline), (std::vector<int32_t>{5, 7, 10}));
    EXPECT_EQ(Functions(timeline), (std::vector<int32_t>{105, 2, 110}));

    // Clearing a step without a moment changes nothing; clearing the middle one leaves the last
    // step twice, the second time with nothing to run.
    timeline.ClearMoment(6);
    EXPECT_EQ(Steps(timeline), (std::vector<int32_t>{5, 7, 10}));
    timeline.ClearMoment(7);
    // The moment count stays 3: the later moment moved down a slot and none was dropped.
    EXPECT_EQ(Steps(timeline), (std::vector<int32_t>{5, 10, 10}));
    EXPECT_EQ(Functions(timeline), (std::vector<int32_t>{105, 110, -1}));

    // Function indices keep their sign and size.
    timeline.Clear();
    timeline.AddScriptMoment(0, INT32_MAX);
    timeline.AddScriptMoment(1, -1);
    EXPECT_EQ(Functions(timeline), (std::vector<int32_t>{INT32_MAX, -1}));
    timeline.Clear();
    EXPECT_EQ(timeline.MomentCount(), 0);
    timeline.ClearMoment(0);
}

// A room with one instance of an object, and timelines whose moments run the world's handlers.
class TimeLineWorld : public GameWorld {
protected:
    void Enter(std::vector<TimelineDef> defs) {
        timelines = std::move(defs);
        ASSERT_TRUE(Load({ObjectOf("obj_runner")}, {RoomOf({0})}));
        Start();
        instance = Run_Room->activeList.head;
        ASSERT_NE(instance, nullptr);
        instance->PathState();
        // Every moment runs this one handler, so the step in Event_Context.number is what tells
        // them apart. Tests that need another handler must install it after Enter, which would
        // overwrite it.
        actions[kMoment] = [this](TVObjectBase*) { moments.emplace_back(step, Event_Context.number); };
    }

    static TimelineDef Timeline(const char* name, const std::vector<int32_t>& steps) {
        TimelineDef timeline{name, false, {}};
        for (int32_t step : steps) timeline.moments.push_back(MomentDef{step, kMoment});
        return timeline;
    }

    void Assign(int32_t index, float position, float speed, bool loop) {
        InstancePathState& state = instance->PathState();
        state.timelineIndex = index;
        // With both positions equal the first pass has no earlier movement to catch up on.
        state.timelinePosition = state.timelinePreviousPosition = position;
        state.timelineSpeed = speed;
        instance->instanceFlags |= INSTANCE_FLAG_TIMELINE_RUNNING;
        // The flag is set but never cleared here, so a case without looping depends on a fresh
        // instance.
        if (loop) instance->instanceFlags |= INSTANCE_FLAG_TIMELINE_LOOP;
    }

    // A fresh world for the next case of a table.
    void Reset() {
        // The world's records are cleared with it, so a case checks them before this call. The
        // instance pointer is not renewed until the next Enter. After the last case the new world
        // is left for the fixture's own TearDown.
        TearDown();
        SetUp();
        calls.clear();
        moments.clear();
        step = 0;
    }

    void RunSteps(int count) {
        for (int i = 0; i < count; ++i) {
            // Counted before the pass, so passes are numbered from 1 and the handler sees the
            // number of the pass it runs in.
            ++step;
            Run_TimelineEvents();
        }
    }

    CInstance* instance = nullptr;
    int step = 0;
    std::vector<std::pair<int, int32_t>> moments;  // {step of the pass, step of the moment}
};

// A pass runs the moments from where it starts up to, but not including, where it ends, in the
// direction of travel. At speed 2.5 the first pass goes from 0 to 2.5 and runs 0, 1, 2; the second
// ends on 5 and runs only 3 and 4; the third starts there and runs 5.
TEST_F(TimeLineWorld, MomentsRunInTheStepsThatPassThem) {
    using Runs = std::vector<std::pair<int, int32_t>>;
    const struct {
        const char* name;
        std::vector<int32_t> steps;
        float position, speed;
        // Looping restarts from the moment at the other end once the last one is passed. At speed
        // 1, pass 21 runs 20, pass 22 runs 0 again and pass 23 ends at 2.
        bool loop;
        int passes;
        Runs runs;
        // Without looping the position runs on past the last moment: 40 passes at speed 1 end at
        // 40, though the last moment is at 20.
        float finalPosition;
    } cases[] = {
        {"speed 1", {0, 10, 20}, 0, 1, false, 40, {{1, 0}, {11, 10}, {21, 20}}, 40},
        {"speed 1 looping", {0, 10, 20}, 0, 1, true, 23, {{1, 0}, {11, 10}, {21, 20}, {22, 0}}, 2},
        {"speed 2.5", {0, 1, 2, 3, 4, 5}, 0, 2.5f, false, 3, {{1, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}, {3, 5}}, 7.5f},
        {"backwards", {0, 10, 20}, 20, -1, false, 22, {{1, 20}, {11, 10}, {21, 0}}, -2},
        {"backwards looping", {0, 10, 20}, 20, -1, true, 22, {{1, 20}, {11, 10}, {21, 0}, {22, 20}}, 19},
        {"backwards across two", {0, 5, 10}, 10, -10, false, 2, {{1, 10}, {1, 5}, {2, 0}}, -10},
        {"stopped", {0, 10, 20}, 5, 0, false, 3, {}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Enter({Timeline("tl", c.steps)});
        Assign(0, c.position, c.speed, c.loop);
        RunSteps(c.passes);
        EXPECT_EQ(moments, c.runs);
        EXPECT_FLOAT_EQ(instance->PathState().timelinePosition, c.finalPosition);
        for (const world::Call& call : calls) {
            EXPECT_EQ(call.eventType, EVENT_TYPE_TIMELINE_MOMENT);
            EXPECT_EQ(call.eventObject, 0) << "the timeline's index";
            EXPECT_EQ(call.self, instance);
            EXPECT_EQ(call.other, instance);
        }
        Reset();
    }
}

TEST_F(TimeLineWorld, AStoppedTimelineRunsTheMomentsAScriptMovedPast) {
    Enter({Timeline("tl", {0, 10, 20})});
    Assign(0, 0, 0, false);
    // Only the current position moves, so the previous one stays at 0 and the gap from 0 to 15 is
    // still to be run. The first pass runs 0 and 10, and the second finds nothing left.
    instance->PathState().timelinePosition = 15;
    RunSteps(2);
    EXPECT_EQ(moments, (std::vector<std::pair<int, int32_t>>{{1, 0}, {1, 10}}));
}

TEST_F(TimeLineWorld, AMomentThatMovesThePositionKeepsItsMove) {
    Enter({Timeline("tl", {0, 10})});
    Assign(0, 10, 1, false);
    actions[kMoment] = [this](TVObjectBase*) {
        moments.emplace_back(step, Event_Context.number);
        // The pass must not write its own result, 11, over this 0: the second pass would then run
        // nothing and end at 12 instead of 1.
        if (Event_Context.number == 10) instance->PathState().timelinePosition = 0;
    };
    RunSteps(2);
    EXPECT_EQ(moments, (std::vector<std::pair<int, int32_t>>{{1, 10}, {2, 0}}));
    EXPECT_FLOAT_EQ(instance->PathState().timelinePosition, 1);
    EXPECT_FLOAT_EQ(instance->PathState().timelinePreviousPosition, 0);
}

TEST_F(TimeLineWorld, MomentsDoNothingWhileARoomChangeIsPending) {
    Enter({Timeline("tl", {0})});
    // Room 0 is a real target, so 0 counts as a pending change; only NEW_ROOM_NONE means there is
    // none.
    NewRoom = 0;
    TimeLine_RunMoment(instance, instance, 0, 0);
    NewRoom = NEW_ROOM_NONE;
    TimeLine_RunMoment(instance, instance, 0, 0);
    TimeLine_RunMoment(instance, instance, 1, 0);  // no such timeline
    TimeLine_RunMoment(instance, instance, 0, 1);  // no such moment
    EXPECT_EQ(moments.size(), 1u);
}

// A moment may delete or empty its own timeline, or clear a moment of it; the pass must then
// neither touch the freed moments nor run past the moments left (the AddressSanitizer run checks
// the first).
TEST_F(TimeLineWorld, AMomentThatEditsItsOwnTimelineEndsThePassCleanly) {
    using Runs = std::vector<std::pair<int, int32_t>>;
    const struct {
        const char* name;
        void (*edit)();
        Runs runs;
        bool timelineLeft;
    } cases[] = {
        {"delete", [] { TimeLine_Delete(0); }, {{1, 0}}, false},
        {"clear", [] { TimeLine_Get(0)->Clear(); }, {{1, 0}}, true},
        {"clear the next moment", [] { TimeLine_Get(0)->ClearMoment(1); }, {{1, 0}, {1, 2}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Enter({Timeline("tl", {0, 1, 2})});
        // Speed 5 makes all three moments due in one pass, so the edit made by the first happens
        // with two still to run. Clearing index 1's moment moves step 2 into its slot, where it
        // runs once.
        Assign(0, 0, 5, true);
        actions[kMoment] = [&](TVObjectBase*) {
            moments.emplace_back(step, Event_Context.number);
            if (Event_Context.number == 0) c.edit();
        };
        RunSteps(1);
        EXPECT_EQ(moments, c.runs);
        EXPECT_EQ(TimeLine_Exists(0), c.timelineLeft);
        Reset();
    }
}

TEST_F(TimeLineWorld, TheTableKeepsItsLengthWhenATimelineGoes) {
    Enter({Timeline("tl_a", {0}), Timeline("tl_b", {0}), Timeline("tl_c", {5, 6}), {"", true, {}}});
    EXPECT_EQ(TimeLine_Count(), 4);
    EXPECT_FALSE(TimeLine_Exists(3));
    EXPECT_STREQ(TimeLine_GetName(3), "<undefined>");
    EXPECT_EQ(TimeLine_FindByName("tl_c"), 2);
    EXPECT_STREQ(g_ErrorServices.timeLineName(2), "tl_c");

    const int32_t added = TimeLine_Add();
    EXPECT_EQ(added, 4);
    EXPECT_STREQ(TimeLine_GetName(added), "__newtimeline4");
    EXPECT_EQ(TimeLine_Get(added)->MomentCount(), 0);

    // Later entries move down one index and the last slot is left empty: tl_c goes from 2 to 1,
    // the hole from 3 to 2 and the added timeline from 4 to 3, keeping the name it got at 4.
    ASSERT_TRUE(TimeLine_Delete(1));
    EXPECT_EQ(TimeLine_Count(), 5);
    EXPECT_STREQ(TimeLine_GetName(1), "tl_c");
    EXPECT_EQ(TimeLine_Get(1)->MomentCount(), 2);
    EXPECT_EQ(TimeLine_FindByName("tl_c"), 1);
    EXPECT_EQ(TimeLine_FindByName("tl_b"), -1);
    EXPECT_FALSE(TimeLine_Exists(2)) << "the hole moved down with the rest";
    EXPECT_STREQ(TimeLine_GetName(3), "__newtimeline4");
    EXPECT_FALSE(TimeLine_Exists(4));
    // Index 4 is still within the table but holds no timeline, and deleting it fails just as an
    // index outside the table does.
    EXPECT_FALSE(TimeLine_Delete(4));
    EXPECT_FALSE(TimeLine_Delete(-1));
}

}  // namespace
