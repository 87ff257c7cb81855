/*
 * Tests the instance, room and game control builtins, from their registration order to their
 * effect on a running game. Most tests load a small game, start it, call builtins by name and
 * compare the handler codes the fixture recorded. Room changes, restarts and the end of the game
 * are requests left in NewRoom, which the builtins set and a later switch carries out. Starting a
 * process and waiting are replaced by recording functions that keep what they receive in
 * file-level variables, which tests reset before use. Room instances are numbered from 100001 in
 * room order.
 */
#include "core/BuiltinWorld.h"

#include "core/objects/Event.h"
#include "core/objects/EventDispatch.h"
#include "core/datafile/GameData.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "core/startup/Runner.h"
#include "core/startup/RunnerSettings.h"
#include "core/builtins/InstanceBuiltins.h"
#include "core/builtins/RoomGameBuiltins.h"
#include "functions/PlatformStubs.h"
#include "functions/GameBuiltins.h"
#include "functions/BuiltinCalls.h"
#include "runtime/values/Array.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/instances/NewRoom.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"
#include "runtime/threads/Timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

using world::Contains;
using world::RoomAt;
using datafile::EventDef;
using datafile::ObjectDef;
using datafile::RoomDef;
using datafile::RoomInstanceDef;
using world::BuiltinWorld;

using world::ObjectOf;



using GameBuiltinsTest = BuiltinWorld;

TEST_F(GameBuiltinsTest, TheModulesRegisterTheirBuiltinsOnceInOrderWithTheirCounts) {
    const Registration game[] = {
        {"instance_find", 2},       {"instance_exists", 1},          {"instance_number", 1},
        {"instance_nearest", 3},    {"instance_furthest", 3},        {"instance_create_depth", 4},
        {"instance_create_layer", 4}, {"instance_copy", 1},          {"instance_change", 2},
        {"instance_destroy", -1},   {"position_destroy", 2},         {"position_change", 4},
        {"instance_id_get", 1},     {"instance_deactivate_all", 1},  {"instance_deactivate_object", 1},
        {"instance_deactivate_region", 6}, {"instance_activate_all", 0}, {"instance_activate_object", 1},
        {"instance_activate_region", 5}, {"room_goto", 1},           {"room_goto_previous", 0},
        {"room_goto_next", 0},      {"room_previous", 1},            {"room_next", 1},
        {"room_restart", 0},        {"game_end", -1},                {"game_restart", 0},
        {"game_load", 1},           {"game_save", 1},                {"game_save_buffer", 1},
        {"game_load_buffer", 1},    {"game_change", 2},         {"transition_define", 2},        {"transition_exists", 1},
        {"sleep", 1},               {"scheduler_resolution_set", 1},
        {"scheduler_resolution_get", 0}, {"point_in_rectangle", 6},
    };
    // Checks the order as well as the argument counts, so a builtin added to the module must also
    // be added at its place in this list.
    ExpectRegisteredOnceInOrder(game);

    // A record that the one order does not name would never be registered.
    const std::span<const BuiltinFunctionRecord> families[] = {Game_InstanceBuiltins, Game_RoomGameBuiltins,
                                                                Game_ShapeTestBuiltins};
    // The lists above start from expected names; this goes the other way, from the records to the
    // order. Names are compared as strings because comparing the character pointers would compare
    // addresses.
    for (std::span<const BuiltinFunctionRecord> family : families)
        for (const BuiltinFunctionRecord& record : family)
            EXPECT_EQ(std::count_if(Game_RegistrationOrder.begin(), Game_RegistrationOrder.end(),
                                    [&](const char* name) { return std::string(name) == record.name; }),
                      1)
                << record.name << " is not placed once in the registration order";

    const Registration resource[] = {
        {"object_exists", 1},         {"object_get_name", 1},        {"object_get_sprite", 1},
        {"object_get_mask", 1},       {"object_get_parent", 1},      {"object_get_solid", 1},
        {"object_get_visible", 1},    {"object_get_persistent", 1},  {"object_get_physics", 1},
        {"object_is_ancestor", 2},    {"object_set_sprite", 2},      {"object_set_mask", 2},
        {"object_set_solid", 2},      {"object_set_visible", 2},     {"object_set_persistent", 2},
        {"object_set_parent", 2},     {"object_add", 0},             {"object_delete", 1},
        {"object_event_clear", 3},    {"object_event_add", 4},       {"room_exists", 1},
        {"room_get_name", 1},         {"room_set_width", 2},         {"room_set_height", 2},
        {"room_set_caption", 2},      {"room_set_persistent", 2},    {"room_set_background_color", 3},
        {"room_set_background_colour", 3}, {"room_set_view_enabled", 2}, {"room_add", 0},
        {"room_duplicate", 1},        {"room_assign", 2},            {"room_instance_add", 4},
        {"room_instance_clear", 1},
    };
    ExpectRegisteredOnceInOrder(resource);
    // Ends with object_exists, the first name of the list above, which ties the order of the two
    // groups together.
    const Registration resourceBefore[] = {
        {"script_execute_ext", -1},        {"sprite_set_cache_size", 2}, {"sprite_set_cache_size_ext", 3},
        {"font_set_cache_size", 2},        {"sprite_get_tpe", 2},        {"asset_add_tags", 2},
        {"asset_remove_tags", 2},          {"asset_has_tags", 2},        {"asset_has_any_tag", 2},
        {"asset_clear_tags", 1},           {"asset_get_tags", 1},        {"tag_get_asset_ids", 2},
        {"tag_get_assets", 1},             {"object_exists", 1},
    };
    ExpectRegisteredOnceInOrder(resourceBefore);
    // Starts with room_instance_clear, the last name of the resource list, and so continues the
    // same chain.
    const Registration timelines[] = {
        {"room_instance_clear", 1},     {"timeline_exists", 1},          {"timeline_get_name", 1},
        {"timeline_add", 0},            {"timeline_delete", 1},          {"timeline_clear", 1},
        {"timeline_moment_clear", 2},   {"timeline_moment_add_script", 3}, {"timeline_moment_add", 3},
        {"timeline_size", 1},           {"timeline_max_moment", 1},
    };
    ExpectRegisteredOnceInOrder(timelines);
    const Registration views[] = {
        {"room_set_viewport", 7}, {"room_get_viewport", 2}, {"room_get_camera", 2}, {"room_set_camera", 3},
    };
    // Receives the index from the lookup. The test uses just the returned success flag.
    int32_t id = -1;
    for (const Registration& registration : views)
        EXPECT_FALSE(Code_Function_IndexOf(registration.name, &id)) << registration.name << " needs a version-2 game";

    // The table is emptied first so that the second registration does not add to the first. The
    // version flag is a global read while registering, so it is raised for that call and dropped
    // again straight after.
    Code_Function_FreeAll();
    g_GameData.version2 = true;
    Runner_RegisterBuiltins();
    g_GameData.version2 = false;
    ExpectRegisteredOnceInOrder(views);
}

TEST_F(GameBuiltinsTest, AHandlerCreatesDestroysAndChangesRoomsByName) {
    // controller: Step 1, Room End 5; spawned: Create 2, Destroy 3, CleanUp 4.
    ASSERT_TRUE(Load({ObjectOf("controller", {{3, 0, 1}, {7, 5, 5}}), ObjectOf("spawned", {{0, 0, 2}, {1, 0, 3}, {12, 0, 4}})},
                     {RoomAt({{0, 0, 0}}), RoomAt({})}));
    Start();
    int32_t spawnedId = -1;
    // Runs inside the controller's Step event. Creating runs Create at once and destroying runs
    // Destroy and CleanUp at once, while room_goto just leaves a request.
    actions[1] = [&](TVObjectBase* self) {
        spawnedId = ReferencedId(Call("instance_create_depth", {10, 20, 5, 1}, self));
        Call("instance_destroy", {double(spawnedId)}, self);
        Call("room_goto", {1}, self);
    };
    Event_DispatchPass(EVENT_STEP, 0);
    // The controller's own code comes first because a handler is recorded before its action runs.
    // Room End, code 5, is absent: the room has not been left yet.
    EXPECT_EQ(Codes(), std::vector<int>({1, 2, 3, 4}));
    // The destroyed instance can still be found by its id after the step, flagged as destroyed,
    // which is what allows its fields to be checked here.
    const CInstance* spawned = Instance_FindById(spawnedId);
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(calls[1].self, spawned);
    EXPECT_EQ(spawned->x, 10);
    EXPECT_EQ(spawned->y, 20);
    EXPECT_EQ(spawned->depth, 5);
    EXPECT_TRUE(spawned->instanceFlags & INSTANCE_FLAG_DESTROYED);
    EXPECT_EQ(NewRoom, 1);

    calls.clear();
    // Carries out the pending request. The controller gets its Room End event, and the destroyed
    // instance runs nothing further.
    Run_SwitchRoom(NewRoom);
    EXPECT_EQ(Codes(), std::vector<int>({5}));
    EXPECT_EQ(Run_RoomIndex, 1);
}

TEST_F(GameBuiltinsTest, DestroyTakesItsTargetAndRunsDestroyOnlyWhenAsked) {
    // parent: Destroy 1, CleanUp 2 (inherited by child); loner: Destroy 3, CleanUp 4.
    ASSERT_TRUE(Load({ObjectOf("parent", {{1, 0, 1}, {12, 0, 2}}), ObjectOf("child", {}, 0),
                      ObjectOf("loner", {{1, 0, 3}, {12, 0, 4}})},
                     {RoomAt({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}})}));
    Start();
    CInstance* loner = Instance_FindById(100003);
    // Destroying itself again from its Destroy event must not run CleanUp twice.
    actions[3] = [&](TVObjectBase* self) { Call("instance_destroy", {-1, 0}, self); };
    // The Destroy handler calls instance_destroy on itself again, and the list below still shows
    // one 3 and one 4.
    Call("instance_destroy", {}, loner);
    EXPECT_EQ(Codes(), std::vector<int>({3, 4})) << "no argument: self, with its Destroy event";
    EXPECT_TRUE(loner->instanceFlags & INSTANCE_FLAG_DESTROYED);

    calls.clear();
    // The second argument 0 skips the Destroy event, code 1, but CleanUp, code 2, still runs.
    Call("instance_destroy", {100001, 0}, loner);
    EXPECT_EQ(Codes(), std::vector<int>({2})) << "an id and false: CleanUp only";

    calls.clear();
    // Object 0 covers the parent and its child. Instance 100001 was destroyed just above, so the
    // child 100002 is the one left, and it runs the two handlers it inherits.
    Call("instance_destroy", {0}, loner);
    EXPECT_EQ(Codes(), std::vector<int>({1, 2})) << "an object: its live instances and its children's";
    EXPECT_EQ(calls[0].self, Instance_FindById(100002));
}

TEST_F(GameBuiltinsTest, CountsFindsAndDistancesSeeLiveInstancesOfTheTarget) {
    // Gives 100001 the parent at (0, 0), 100002 and 100003 children at (3, 4) and (-3, -4), and
    // 100004 the loner at (10, 0).
    ASSERT_TRUE(Load({ObjectOf("parent", {}), ObjectOf("child", {}, 0), ObjectOf("loner", {})},
                     {RoomAt({{0, 0, 0}, {1, 3, 4}, {1, -3, -4}, {2, 10, 0}})}));
    Start();
    // A target can be an object, an instance id or one of the special numbers, -3 for all and -4
    // for noone. Positions count from 0, so asking object 0, which has three instances, for number
    // 3 is already past the end and gives -4.
    const RealAnswerCase cases[] = {
        {"an object counts its children's instances", "instance_number", {0}, 3},
        {"a child object", "instance_number", {1}, 2},
        {"all", "instance_number", {-3}, 4},
        {"an instance id", "instance_number", {100004}, 1},
        {"noone", "instance_number", {-4}, 0},
        {"no such object", "instance_number", {7}, 0},
        {"an object with instances exists", "instance_exists", {2}, 1},
        {"a missing id does not", "instance_exists", {100099}, 0},
        {"n at the count finds nothing", "instance_find", {0, 3}, -4},
        {"an id target has no nearest", "instance_nearest", {0, 0, 100001}, -4},
        {"before the active list", "instance_id_get", {-1}, -4},
        {"the first of the active list", "instance_id_get", {0}, 100001},
        {"past the active list", "instance_id_get", {4}, -4},
    };
    for (const auto& c : cases) EXPECT_EQ(Real(c.name, c.args), c.expected) << c.what;

    EXPECT_EQ(ReferencedId(Call("instance_find", {0, 2})), 100003);
    // Both children are 5 away from the origin, since 3 * 3 + 4 * 4 = 25. The furthest search
    // below settles the same tie the same way.
    EXPECT_EQ(ReferencedId(Call("instance_nearest", {0, 0, 1})), 100002) << "a tie keeps the first in the list";
    EXPECT_EQ(ReferencedId(Call("instance_furthest", {0, 0, 1})), 100002);
    EXPECT_EQ(ReferencedId(Call("instance_nearest", {0, 0, -3})), 100001);
    // Among all the instances the loner is furthest, at a distance of 10 against 0, 5 and 5.
    EXPECT_EQ(ReferencedId(Call("instance_furthest", {0, 0, -3})), 100004);

    // Both would read as object 0, which has instances.
    RValue undefined;
    // The payload is set to 0 on purpose: code that read the number without looking at the kind
    // would find object 0 and answer 1.
    undefined.v64 = 0;
    undefined.flags = 0;
    undefined.kind = VALUE_UNDEFINED;
    RValue array;
    array.array = Array_Create();
    array.flags = 0;
    array.kind = VALUE_ARRAY;
    EXPECT_EQ(Call("instance_exists", nullptr, {undefined}).real, 0);
    EXPECT_EQ(Call("instance_exists", nullptr, {array}).real, 0);

    // Takes the count for object 0 from 3 to 2, and position 0 moves on to the next live instance,
    // 100002.
    Instance_FindById(100001)->DestroyWithEvent();
    EXPECT_EQ(Real("instance_number", {0}), 2) << "a destroyed instance no longer counts";
    EXPECT_EQ(ReferencedId(Call("instance_find", {0, 0})), 100002);

    CInstance* loner = Instance_FindById(100004);
    // Turns the loner into a child without running events. Object 1 goes from 2 instances to 3 and
    // object 2 from 1 to 0, and the newcomer is found after the two that were there.
    Call("instance_change", {1, 0}, loner);
    EXPECT_EQ(Real("instance_number", {1}), 3) << "a change into the object counts before it is applied";
    EXPECT_EQ(Real("instance_number", {2}), 0);
    EXPECT_EQ(ReferencedId(Call("instance_find", {1, 2})), 100004);
}

TEST_F(GameBuiltinsTest, CreationAndCopyWithoutARoomOrObject) {
    ASSERT_TRUE(Load({ObjectOf("thing", {{0, 0, 1}})}, {RoomAt({{0, 5, 6}})}));
    // The game is loaded but not started, so there is no current room to create in. Start follows
    // further down for the rest of the test.
    EXPECT_EQ(ReferencedId(Call("instance_create_depth", {0, 0, 0, 0})), -1) << "no room: the reference of id -1";
    EXPECT_EQ(Real("instance_copy", {1}), -1);

    Start();
    // Drops whatever starting the room recorded, so that later comparisons see just what the
    // builtins caused.
    calls.clear();
    {
        ReportCapture capture;
        // Nine is past the single loaded object, so the call reports it and gives the reference of
        // id -1.
        EXPECT_EQ(ReferencedId(Call("instance_create_depth", {0, 0, 0, 9})), -1);
        EXPECT_TRUE(Contains(capture.Lines(), "Creating instance for non-existing object: 9"));
        // The fifth argument is the number 4 instead of a struct. That is reported but does not
        // stop the creation.
        const int32_t made = ReferencedId(Call("instance_create_depth", {1, 2, 3, 0, 4}));
        EXPECT_TRUE(Contains(capture.Lines(), "argument 5 needs to be a struct"));
        EXPECT_NE(Instance_FindById(made), nullptr) << "the instance is made without the struct";
    }
    CInstance* source = Instance_FindById(100001);
    // The instance made above ran its own Create event, which must not be mistaken for the copy's.
    calls.clear();
    // The argument 1 asks for events, hence the single Create code. The position comes from the
    // source, which the room placed at x 5.
    const int32_t copy = ReferencedId(Call("instance_copy", {1}, source));
    EXPECT_NE(copy, 100001);
    EXPECT_EQ(Instance_FindById(copy)->x, 5);
    EXPECT_EQ(Codes(), std::vector<int>({1})) << "the copy's Create event";

    // A copy made while its source is being destroyed is a live instance of its own.
    source->instanceFlags |= INSTANCE_FLAG_DESTROYING | INSTANCE_FLAG_OBJECT_CHANGE;
    // The source carries both flags at this moment. If they were copied along with its other
    // fields, the new instance would start out as half destroyed or half changed.
    CInstance* late = Instance_FindById(ReferencedId(Call("instance_copy", {0}, source)));
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->instanceFlags & (INSTANCE_FLAG_DESTROYING | INSTANCE_FLAG_OBJECT_CHANGE), 0u);
    // The flags were set by hand and no real destruction or change is under way, so they are
    // removed before the fixture is torn down.
    source->instanceFlags &= ~(INSTANCE_FLAG_DESTROYING | INSTANCE_FLAG_OBJECT_CHANGE);
}

TEST_F(GameBuiltinsTest, RoomOrderQueriesAndGameControl) {
    ASSERT_TRUE(Load({}, {RoomAt({}), RoomAt({}), RoomAt({})}));
    Start();
    const struct {
        const char* name;
        double room;
        double expected;
    } order[] = {
        {"room_next", 0, 1}, {"room_next", 2, -1}, {"room_next", 9, -1},
        {"room_previous", 0, -1}, {"room_previous", 2, 1}, {"room_previous", -1, -1},
    };
    // Room 2 is the last of three and has no next, room 0 has no previous, and an index outside
    // the order, such as 9 or -1, also gives -1.
    for (const auto& c : order) EXPECT_EQ(Real(c.name, {c.room}), c.expected) << c.name << " " << c.room;
    EXPECT_EQ(Real("transition_define", {1, 2}), -1);
    EXPECT_EQ(Real("transition_exists", {1}), -1);

    Call("game_restart", {});
    EXPECT_EQ(NewRoom, NEW_ROOM_RESTART);
    // Withdraws the restart, so that the request checked further down can come from game_end
    // alone.
    NewRoom = NEW_ROOM_NONE;
    {
        ReportCapture capture;
        // The argument becomes the exit code, and the captured line repeats it after the marker.
        Call("game_end", {3});
        EXPECT_TRUE(Contains(capture.Lines(), "###game_end###3\n"));
        // Once the end of the game is requested, a room change is refused and must not overwrite
        // that request in NewRoom.
        Call("room_goto", {1});
        EXPECT_TRUE(Contains(capture.Lines(), "Unable to change room when exiting the game"));
    }
    EXPECT_EQ(g_Runner.exitCode, 3);
    EXPECT_EQ(NewRoom, NEW_ROOM_GAME_END) << "the game still ends";
    // The exit code is a global that outlives this test, so it is set back to 0.
    g_Runner.exitCode = 0;

    Call("scheduler_resolution_set", {0});
    // The getter answers -1 even right after the setter was called.
    EXPECT_EQ(Real("scheduler_resolution_get", {}), -1);
}

TEST_F(GameBuiltinsTest, TheTransitionNamesAreTheModulesOnlyStubs) {
    // Emptying the table first means that the count below covers this one module and not the
    // others the fixture registered.
    Code_Function_FreeAll();
    Function_Game_Register();
    int stubs = 0;
    // Each comparison adds 1 when the record points at the shared stub that answers -1, so the sum
    // is the number of builtins without a behaviour of their own.
    for (int32_t id = 0; id < Builtin_Count(); ++id) stubs += Builtin_Table.records[id].function == Builtin_StubMinusOne;
    EXPECT_EQ(stubs, 2);
}

// What game_change handed the starter, and what the starter answers.
struct StartRecord {
    int calls = 0;
    std::string program, arguments, workingDirectory;
    // Starts as true, the opposite of what game_change passes, so the check for false proves that
    // the starter was really given the value.
    bool wait = true;
    bool answer = true;
};
// The starter is a plain function pointer and cannot capture a fixture, so the record is kept at
// file level and reset in SetUp.
StartRecord s_start;

// Stands in for starting a process: nothing is launched. Null pointers are stored as "<null>",
// which keeps them apart from empty strings in the checks.
bool RecordStart(const char* program, const char* arguments, const char* workingDirectory, bool wait) {
    ++s_start.calls;
    s_start.program = program ? program : "<null>";
    s_start.arguments = arguments ? arguments : "<null>";
    s_start.workingDirectory = workingDirectory ? workingDirectory : "<null>";
    s_start.wait = wait;
    return s_start.answer;
}

class GameChangeTest : public BuiltinWorld {
protected:
    void SetUp() override {
        BuiltinWorld::SetUp();
        s_start = {};
        Game_SetProcessStarter(RecordStart);
        ASSERT_TRUE(Load({}, {RoomAt({}), RoomAt({})}));
        Start();
        // A nonzero exit code and a pending room change are put in place beforehand, so the tests
        // can tell what game_change keeps and what it replaces.
        g_Runner.exitCode = 7;
        NewRoom = 1;
    }
    void TearDown() override {
        // Null takes the recording starter out again. The exit code and NewRoom are cleared as
        // well, since both are globals.
        Game_SetProcessStarter(nullptr);
        g_Runner.exitCode = 0;
        NewRoom = NEW_ROOM_NONE;
        BuiltinWorld::TearDown();
    }
    // Passes the working directory first and the command line second. The quoted name with a space
    // shows whether the text arrives unaltered.
    void Change() { Call("game_change", nullptr, {StringValue("sub"), StringValue("-game \"a b.win\"")}); }
};

TEST_F(GameChangeTest, AStartedRunnerEndsThisGameWithItsExitCode) {
    Change();
    EXPECT_EQ(s_start.calls, 1);
    EXPECT_EQ(s_start.program, "") << "the running executable";
    EXPECT_EQ(s_start.arguments, "-game \"a b.win\"");
    EXPECT_EQ(s_start.workingDirectory, "sub");
    EXPECT_FALSE(s_start.wait);
    // Replaces the room change to 1 that SetUp had left pending, while the exit code 7 is passed
    // on as it was.
    EXPECT_EQ(NewRoom, NEW_ROOM_GAME_END);
    EXPECT_EQ(g_Runner.exitCode, 7);
}

TEST_F(GameChangeTest, AFailedStartLeavesTheGameRunning) {
    // Must come after SetUp, which resets the whole record and with it the answer.
    s_start.answer = false;
    Change();
    EXPECT_EQ(s_start.calls, 1);
    EXPECT_EQ(NewRoom, 1) << "the room change asked for before stands";
    EXPECT_EQ(g_Runner.exitCode, 7);
}

// A clock that moves only when the runner waits, and the waits it was asked for, from the start.
constexpr int64_t kClockStart = 1000;
int64_t s_now = kClockStart;
std::vector<int64_t> s_waits;

int64_t ReadSteppedClock() { return s_now; }
// The wait is given as a due time, not a length, so the start is subtracted to record it: a due
// time of 21000 is stored as 20000. Moving the clock to the due time is what lets a sleeping loop
// finish, and the maximum keeps it from running backwards.
void RecordWait(int64_t due) {
    s_waits.push_back(due - kClockStart);
    s_now = std::max(s_now, due);
}

TEST_F(GameBuiltinsTest, SleepWaitsOnceOnThePlainTimerAndNeverBeyondThreeSeconds) {
    // Milliseconds become microseconds, so 20 gives 20000, while 5000 is held at 3000000. Zero and
    // negative times must produce no wait at all, hence the empty lists.
    const struct {
        double milliseconds;
        std::vector<int64_t> waits;
    } cases[] = {
        {20, {20000}},
        {5000, {3000000}},
        {0, {}},
        {-5, {}},
        {2147483647, {3000000}},  // a product that would overflow 32 bits
    };
    // With a margin, a precise wait would end in a spin of many short waits.
    const int32_t savedMargin = g_RunnerSettings.sleepMargin;
    g_RunnerSettings.sleepMargin = 10;
    for (const auto& c : cases) {
        // Every row starts from the same clock reading with no recorded waits, so the rows do not
        // depend on one another.
        s_now = kClockStart;
        s_waits.clear();
        Timing_SetDevice({ReadSteppedClock, RecordWait});
        Call("sleep", {c.milliseconds});
        // The real timer is put back before the comparison, so the stepped clock is in force just
        // for the one call.
        Timing_SetDevice({nullptr, nullptr});
        EXPECT_EQ(s_waits, c.waits) << c.milliseconds << " ms";
    }
    // The margin is a runner setting shared with other tests, so the saved value is restored.
    g_RunnerSettings.sleepMargin = savedMargin;
}

TEST_F(GameBuiltinsTest, InstanceExistsForCompiledCodeCountsSelfAndOtherWhenLive) {
    ASSERT_TRUE(Load({ObjectOf("thing", {})}, {RoomAt({{0, 0, 0}, {0, 0, 0}})}));
    Start();
    CInstance* first = Instance_FindById(100001);
    CInstance* second = Instance_FindById(100002);
    // The result is a count and not a yes or no: -1 stands for self and -2 for other, each giving
    // 0 or 1, while object 0 below gives 2 for its two instances.
    EXPECT_EQ(Instance_Exists(first, second, -1), 1);
    EXPECT_EQ(Instance_Exists(first, nullptr, -2), 0) << "no other";
    EXPECT_EQ(Instance_Exists(first, second, 0), 2);
    second->DestroyWithEvent();
    // The pointer to other is still valid, but the instance is destroyed, so it counts the same as
    // having no other.
    EXPECT_EQ(Instance_Exists(first, second, -2), 0);
}

}  // namespace
