/*
 * Runs the debugging builtins against a started room and checks the globals they change, the
 * report objects they return and the lines they print. SetUp loads two objects and two room slots,
 * and the tests then call builtins by name through Call or Event. A report comes back as an object
 * whose members are looked up by variable name, while ReportCapture collects the printed lines.
 * The switches, overlay flags and motion grids live in globals shared by the tests, so TearDown
 * puts them back before the base fixture is torn down.
 */
#include "core/BuiltinWorld.h"

#include "core/rooms/RoomTable.h"
#include "core/startup/RunnerSettings.h"
#include "data/structures/DSHandleTables.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"
#include "runtime/code/RuntimeChecks.h"
#include "runtime/code/VariableNames.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/objects/ObjectBase.h"
#include "simulation/motion/MotionGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using world::BuiltinWorld;
using world::ObjectOf;
using world::RoomOf;

// The debugging builtins in a running room of two instances, beside the empty slot of a deleted
// room.
class DebugEventBuiltinsTest : public BuiltinWorld {
protected:
    void SetUp() override {
        BuiltinWorld::SetUp();
        datafile::RoomDef deleted = RoomOf({});
        deleted.empty = true;
        ASSERT_TRUE(Load({ObjectOf("a"), ObjectOf("b")}, {RoomOf({0, 1}), deleted}));
        // Room_Count includes the emptied slot, so it says 2 here although the resource report
        // further down must say 1.
        ASSERT_EQ(Room_Count(), 2);
        Start();
    }
    // The values written here are the ones the tests take as the starting state, so a test that
    // leaves a switch flipped cannot change the result of the next one.
    void TearDown() override {
        g_RunnerSettings.debugOverlayFlags = 0;
        g_RunnerSettings.vmTrace = false;
        VM_BadReferencesIgnored = false;
        g_GC.settings.threadedFreeing = true;
        MotionGrid_DestroyAll();
        BuiltinWorld::TearDown();
    }

    const RValue& Event(std::vector<RValue> args) { return Call("debug_event", nullptr, std::move(args)); }

    // The name is first turned into a variable id, because members are keyed by id. Gives null
    // when the report lacks the member, so callers assert on the pointer before reading it. The
    // report must already be known to be an object.
    static const RValue* Member(const RValue& report, const char* name) {
        return report.object->FindMember(Variable_Find(name));
    }
    // An object that was given no members has no member table at all, which counts as 0.
    static int32_t MemberCount(const RValue& report) { return report.object->members ? report.object->members->count : 0; }
};

TEST_F(DebugEventBuiltinsTest, TheDebugFamilyFollowsTheEventsAndTheDatesFollowTheCollector) {
    const Registration expected[] = {
        {"event_perform_async", 2}, {"show_debug_message", -1}, {"show_debug_message_ext", 2},
        {"show_debug_overlay", 1},  {"debug_event", -1},        {"alarm_get", 1},
        {"gc_get_stats", 0},        {"date_current_datetime", 0}, {"date_get_timezone", 0},
        {"game_get_speed", 2},
    };
    ExpectRegisteredOnceInOrder(expected);
}

TEST_F(DebugEventBuiltinsTest, ClosingTheOverlayClosesOnlyItsFrameRateWindow) {
    Call("show_debug_overlay", {1});
    // Opening sets two bits. Closing clears 0x2 and leaves 0x40000000 set, so the flags do not
    // return to 0.
    EXPECT_EQ(g_RunnerSettings.debugOverlayFlags, 0x40000002u);
    Call("show_debug_overlay", {0});
    EXPECT_EQ(g_RunnerSettings.debugOverlayFlags, 0x40000000u);
}

TEST_F(DebugEventBuiltinsTest, TheResourceReportCountsTablesAndSpeaksUnlessQuiet) {
    Call("ds_list_create", {});
    int32_t highest = 0, slots = 0;
    // The expected list figures are read from the list table itself, so the test does not depend
    // on how many slots the table allocates. The assertion above zero keeps a report full of zeros
    // from passing.
    const double lists = DS_GetListUsage(&highest, &slots);
    ASSERT_GT(lists, 0);
    // Two motion grids, the first destroyed.
    ASSERT_EQ(MotionGrid_Create(0, 0, 2, 2, 8, 8), 0);
    ASSERT_EQ(MotionGrid_Create(0, 0, 2, 2, 8, 8), 1);
    // Destroying the first grid separates the three figures: one live grid, highest index still 1,
    // and two allocated slots.
    MotionGrid_Destroy(0);
    const struct {
        const char* what;
        std::vector<RValue> args;
        bool lines;
    } cases[] = {
        {"quiet", {StringValue("ResourceCounts"), BoolValue(true)}, false},
        {"a third argument makes it speak", {StringValue("ResourceCounts"), BoolValue(true), RealValue(1)}, true},
        {"a longer command", {StringValue("ResourceCountsPlease")}, true},
    };
    for (const auto& c : cases) {
        ReportCapture capture;
        const RValue& report = Event(c.args);
        ASSERT_EQ(Value_Kind(&report), VALUE_OBJECT) << c.what;
        // The sum is 19 + 22 + 1 = 42 members, whether or not the command prints.
        EXPECT_EQ(MemberCount(report), 19 + 11 * 2 + 1) << c.what << ": 19 counts, 11 slot tables, the instances";
        const struct {
            const char* name;
            double value;
        } members[] = {
            {"listCount", lists},
            {"listMaxIndex", double(highest)},
            {"listArrayAllocatedSize", double(slots)},
            {"mpGridCount", 1},
            {"mpGridMaxIndex", 1},
            {"mpGridArrayAllocatedSize", 2},
            {"roomCount", 1},  // the empty slot is no room
            {"instanceCount", 2},
            {"partEmitterCount", 0},
        };
        for (const auto& member : members) {
            const RValue* value = Member(report, member.name);
            ASSERT_NE(value, nullptr) << c.what << " " << member.name;
            EXPECT_EQ(Value_Kind(value), VALUE_REAL) << member.name;
            EXPECT_EQ(value->real, member.value) << c.what << " " << member.name;
        }
        // The quiet case ends here, after its members were checked like those of the others: being
        // quiet suppresses the lines but not the report.
        if (!c.lines) {
            EXPECT_TRUE(capture.Lines().empty()) << c.what;
            continue;
        }
        // One heading, the 19 counts and the instances make 21 lines, so index 0 is the heading
        // and index 20 the instances. The slot table figures are returned but not printed.
        ASSERT_EQ(capture.Lines().size(), 21u) << c.what;
        EXPECT_EQ(capture.Lines().front(), "Resource Counts\n");
        EXPECT_EQ(capture.Lines()[7], "MP Grids: 1\n");
        EXPECT_EQ(capture.Lines()[18], "Rooms: 1\n");
        EXPECT_EQ(capture.Lines().back(), "Instances: 2\n");
    }
}

TEST_F(DebugEventBuiltinsTest, CommandsMatchByTheirLeadingCharacters) {
    ReportCapture capture;
    const RValue& dump = Event({StringValue("DumpMe"), BoolValue(true)});
    for (const char* name : {"totalUsed", "peakUsage"}) {
        const RValue* value = Member(dump, name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_EQ(Value_Kind(value), VALUE_INT64) << name;
        EXPECT_GT(value->v64, 0) << name;
    }
    EXPECT_TRUE(capture.Lines().empty()) << "quiet";

    const RValue& used = Event({StringValue("GetUsedMem")});
    const RValue* usedMem = Member(used, "usedMem");
    ASSERT_NE(usedMem, nullptr);
    EXPECT_EQ(Value_Kind(usedMem), VALUE_INT64);
    EXPECT_GT(usedMem->v64, 0);

    // "DumpM" stops one character short of the command that worked above: extra characters after a
    // command are accepted, but a shortened command is not. An unknown command still returns an
    // object, with no members.
    for (const char* unknown : {"Nothing", "DumpM", "", "CrashNow"}) {
        EXPECT_EQ(MemberCount(Event({StringValue(unknown)})), 0) << unknown;
    }
    // The capture has been open since the start of the test, so this also shows that GetUsedMem
    // prints nothing even without a second argument asking for quiet.
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(DebugEventBuiltinsTest, SwitchesTurnTheRunnersDebuggingAidsOnAndOff) {
    // The rows run in order, and the first of each pair moves its switch away from the value
    // TearDown restores. That is why the collector pair starts with Off: starting with On would
    // pass even if the command did nothing.
    const struct {
        const char* command;
        bool (*read)();
        bool expected;
    } cases[] = {
        {"VMTraceOn", [] { return g_RunnerSettings.vmTrace; }, true},
        {"VMTraceOff", [] { return g_RunnerSettings.vmTrace; }, false},
        {"VMBadRefsIgnore", [] { return VM_BadReferencesIgnored; }, true},
        {"VMBadRefsCrash", [] { return VM_BadReferencesIgnored; }, false},
        {"MultithreadGCOff", [] { return g_GC.settings.threadedFreeing; }, false},
        {"MultithreadGCOn", [] { return g_GC.settings.threadedFreeing; }, true},
    };
    for (const auto& c : cases) {
        Event({StringValue(c.command)});
        EXPECT_EQ(c.read(), c.expected) << c.command;
    }
}

}  // namespace
