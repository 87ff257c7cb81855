/*
 * Tests the builtin variables for rooms, backgrounds and views through the same table that scripts
 * use. The fixture fills the table and loads two rooms without starting the game, so a test
 * chooses whether a room is running. Get, Real, Text and Set find a row by name and go through its
 * getter or setter, and the tests compare the answers with the fields of Run_Room. They cover the
 * order of the rows, the answers without a room, the rounding of written values, the choice of
 * slot, and the globals that a write announces itself through.
 */
#include "core/GameWorld.h"

#include "core/variables/BuiltinGlobals.h"
#include "core/datafile/GameData.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTable.h"
#include "core/rooms/RoomTransitions.h"
#include "core/variables/RunnerGlobals.h"
#include "core/services/Drawing.h"
#include "simulation/FrameClock.h"
#include "runtime/values/Array.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/instances/NewRoom.h"
#include "runtime/ReportCapture.h"
#include "runtime/values/Value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using world::Contains;
using datafile::RoomDef;
using datafile::RoomViewDef;


// The builtin-variable table as the runner fills it, over a game of two rooms that is not started
// unless a test starts it.
class RoomVariablesTest : public world::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        Runner_SetBuiltinVariableLists();
        Variable_BuiltIn_Init();
        // Reads write into this value and TearDown frees it, so it has to be a proper unset value
        // before the first Get.
        Value_InitUnset(&result_);
        GR_ViewDirty = false;
        majorVersion = 1;  // an older-format game unless a test turns the flag on
        GameSpeedClock = CFrameClock();
        RoomDef first;
        first.name = "rm_first";
        first.width = 300;
        first.height = 200;
        first.caption = "Hello";
        first.views.resize(8);
        // One port differs from the other seven, so a test can show that writing one slot leaves
        // the others alone.
        first.views[3].portW = 320;
        RoomDef second;
        second.name = "rm_second";
        ASSERT_TRUE(Load({}, {first, second}));
    }
    // Undoes the globals that tests change: the version flag, the game-speed clock and the
    // transition kind. The result and the table are released while the world still exists, and the
    // world goes last.
    void TearDown() override {
        Value_Free(&result_);
        Variable_BuiltIn_Free();
        g_GameData.version2 = false;
        GameSpeedClock = CFrameClock();
        g_GameState.transitionKind = 0;
        GameWorld::TearDown();
    }

    // The reference points at result_, which the next read overwrites, so a caller must copy what
    // it wants to keep. The null self is enough because the room rows are global and belong to no
    // instance.
    const RValue& Get(const char* name, int32_t index = ARRAY_NO_INDEX) {
        const int32_t id = Variable_BuiltIn_Find(name);
        EXPECT_GE(id, 0) << name;
        EXPECT_TRUE(Variable_BuiltIn_Get(nullptr, id, index, &result_)) << name;
        return result_;
    }
    double Real(const char* name, int32_t index = ARRAY_NO_INDEX) {
        const RValue& value = Get(name, index);
        EXPECT_EQ(Value_Kind(&value), VALUE_REAL) << name;
        return value.real;
    }
    // Returns a copy, so the text stays good after the next read. A value that is not a string
    // fails the test and gives an empty text instead of a read through a pointer that is not
    // there.
    std::string Text(const char* name) {
        const RValue& value = Get(name);
        EXPECT_EQ(Value_Kind(&value), VALUE_STRING) << name;
        return Value_Kind(&value) == VALUE_STRING ? value.str->text : "";
    }
    // Returns what the setter reports: false for a refused value, such as a room speed of 0.4.
    // True does not mean that something was stored, since writes without a room also return true.
    bool Set(const char* name, const RValue& value, int32_t index = ARRAY_NO_INDEX) {
        return Variable_BuiltIn_Set(nullptr, Variable_BuiltIn_Find(name), index, &value);
    }
    // Wraps the number in a real value, which owns no memory and needs no freeing.
    bool Set(const char* name, double number, int32_t index = ARRAY_NO_INDEX) {
        RValue value;
        Value_InitReal(&value, number);
        return Set(name, value, index);
    }

    RValue result_;
};

struct Row {
    const char* name;
    bool settable;
};

// The two runs of rows, in the order that numbers them.
constexpr Row kRoomOrderRows[] = {
    {"room", true}, {"room_first", false}, {"room_last", false}, {"transition_kind", true}, {"transition_steps", true},
};
// The position in this list is part of the test: row i must have the id of room_width plus i. A
// row that is added or moved in the table has to be added or moved here too. Both spellings of the
// background colour are rows of their own.
constexpr Row kRoomViewsBackgroundsRows[] = {
    {"room_width", true},           {"room_height", true},           {"room_caption", true},
    {"room_speed", true},           {"room_persistent", true},       {"background_color", true},
    {"background_showcolor", true}, {"background_colour", true},     {"background_showcolour", true},
    {"background_visible", true},   {"background_foreground", true}, {"background_index", true},
    {"background_x", true},         {"background_y", true},          {"background_width", false},
    {"background_height", false},   {"background_htiled", true},     {"background_vtiled", true},
    {"background_xscale", true},    {"background_yscale", true},     {"background_hspeed", true},
    {"background_vspeed", true},    {"background_blend", true},      {"background_alpha", true},
    {"view_enabled", true},         {"view_current", false},         {"view_visible", true},
    {"view_xview", true},           {"view_yview", true},            {"view_wview", true},
    {"view_hview", true},           {"view_xport", true},            {"view_yport", true},
    {"view_wport", true},           {"view_hport", true},            {"view_angle", true},
    {"view_hborder", true},         {"view_vborder", true},          {"view_hspeed", true},
    {"view_vspeed", true},          {"view_object", true},           {"view_surface_id", true},
    {"view_camera", true},
};

// The template takes the length from the array, so a longer list needs no second edit. The id of
// the first row is the base that the others are counted from; for example, room_last must be room
// + 2.
template <size_t kCount>
void ExpectOneRunOfRows(const Row (&rows)[kCount]) {
    const int32_t first = Variable_BuiltIn_Find(rows[0].name);
    for (size_t i = 0; i < kCount; ++i) {
        int occurrences = 0;
        // Find gives a single id and would hide a second row of the same name, so the whole table
        // is counted by name.
        for (int32_t id = 0; id < Variable_BuiltIn_Count(); ++id)
            occurrences += std::strcmp(Variable_BuiltIn_GetName(id), rows[i].name) == 0;
        EXPECT_EQ(occurrences, 1) << rows[i].name;
        EXPECT_EQ(Variable_BuiltIn_Find(rows[i].name), first + int32_t(i)) << rows[i].name << " is out of its place";
        EXPECT_EQ(Variable_BuiltIn_IsSettable(first + int32_t(i)), rows[i].settable) << rows[i].name;
    }
}

TEST_F(RoomVariablesTest, EveryRowIsRegisteredOnceInItsPlaceWithOrWithoutASetter) {
    ExpectOneRunOfRows(kRoomOrderRows);
    ExpectOneRunOfRows(kRoomViewsBackgroundsRows);
    EXPECT_LT(Variable_BuiltIn_Find("transition_steps"), Variable_BuiltIn_Find("room_width"));
    // Ids below the instance count belong to instance variables; the room rows have to come after
    // them.
    EXPECT_GE(Variable_BuiltIn_Find("room"), Variable_BuiltIn_InstanceCount()) << "room rows are global rows";
}

TEST_F(RoomVariablesTest, WithoutARoomReadsGiveTheirNoRoomValuesAndWritesStoreNothing) {
    // Start is not called, so no room is running. Most rows then answer -1, but the background
    // sizes and the camera answer 0. The values of room_first and room_last come from the game's
    // two rooms, 0 and 1, and need no running room.
    const struct {
        const char* name;
        int32_t index;
        double expected;
    } cases[] = {
        {"room", ARRAY_NO_INDEX, -1},          {"room_width", ARRAY_NO_INDEX, -1},
        {"room_height", ARRAY_NO_INDEX, -1},   {"room_persistent", ARRAY_NO_INDEX, -1},
        {"background_colour", ARRAY_NO_INDEX, -1}, {"background_visible", 2, -1},
        {"background_width", 0, 0},            {"background_height", 0, 0},
        {"view_enabled", ARRAY_NO_INDEX, -1},  {"view_current", ARRAY_NO_INDEX, -1},
        {"view_xview", 1, -1},                 {"view_surface_id", 1, -1},
        {"view_camera", 1, 0},                 {"room_first", ARRAY_NO_INDEX, 0},
        {"room_last", ARRAY_NO_INDEX, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(Real(c.name, c.index), c.expected) << c.name;
    EXPECT_EQ(Text("room_caption"), "");

    EXPECT_TRUE(Set("room_width", 50));
    // Written before the port, because nothing clears GR_ViewDirty in between: after the port's
    // write the flag could no longer show that a border leaves it alone.
    EXPECT_TRUE(Set("view_hborder", 5, 1));
    EXPECT_FALSE(GR_ViewDirty) << "only rectangles, ports and angles are announced without a room";
    EXPECT_TRUE(Set("view_xport", 5, 1));
    EXPECT_TRUE(GR_ViewDirty);
    EXPECT_EQ(Real("room_width"), -1);
    EXPECT_EQ(Room_Get(0)->width, 300) << "the room's definition is not the running room";
}

TEST_F(RoomVariablesTest, RoomRowsReadAndWriteTheRunningRoomOnly) {
    Start();
    EXPECT_EQ(Real("room"), 0);
    EXPECT_EQ(Real("room_width"), 300);
    EXPECT_EQ(Text("room_caption"), "Hello");

    // 100.5 lies between 100 and 101 and goes to the even 100; 201.5 lies between 201 and 202 and
    // goes to the even 202. The two values together rule out both cutting and rounding halves up.
    EXPECT_TRUE(Set("room_width", 100.5));
    EXPECT_TRUE(Set("room_height", 201.5));
    EXPECT_EQ(Run_Room->width, 100) << "halves round to even";
    EXPECT_EQ(Run_Room->height, 202);
    EXPECT_EQ(Room_Get(0)->width, 300);

    EXPECT_TRUE(Set("room_persistent", 0.5));
    EXPECT_FALSE(Run_Room->persistent) << "0.5 rounds to 0";
    EXPECT_TRUE(Set("room_persistent", 0.6));
    EXPECT_TRUE(Run_Room->persistent);
    EXPECT_EQ(Real("room_persistent"), 1);

    RValue caption;
    Value_InitString(&caption, "Level 1");
    EXPECT_TRUE(Set("room_caption", caption));
    // Freed before the read, so the row must answer from what the room holds itself.
    Value_Free(&caption);
    EXPECT_EQ(Text("room_caption"), "Level 1");
    EXPECT_TRUE(Set("room_caption", 3));
    EXPECT_EQ(Run_Room->caption, nullptr) << "a number leaves the room without a caption";
    EXPECT_EQ(Text("room_caption"), "");

    // Writing the row stores the wanted room in NewRoom; the tests that follow a change through
    // call Run_HandleRoomChange to carry it out.
    EXPECT_TRUE(Set("room", 1));
    EXPECT_EQ(NewRoom, 1);
}

TEST_F(RoomVariablesTest, BackgroundAndViewRowsReachTheirSlotsAndStoreByTheirFieldsKind) {
    Start();
    const struct {
        const char* what;
        const char* name;
        int32_t index;
        double written;
        double read;  // through the row, from the slot that was written
        bool announced;
    } cases[] = {
        {"a view rectangle keeps fractions", "view_xview", 1, 12.25, 12.25, true},
        {"a port is rounded, halves to even", "view_xport", 2, 10.5, 10, true},
        {"the angle is announced", "view_angle", 3, 45.5, 45.5, true},
        {"borders are rounded and not announced", "view_hborder", 4, 7.5, 8, false},
        {"index 8 is slot 0", "view_yview", 8, 33, 33, true},
        {"index -1 is slot 0", "view_wport", -1, 99, 99, true},
        {"a flag needs a rounded 1", "view_visible", 5, 0.6, 1, false},
        {"the followed object", "view_object", 6, 4.4, 4, false},
        {"the camera", "view_camera", 7, 3, 3, false},
        {"a background position keeps fractions", "background_x", 2, 3.5, 3.5, false},
        {"a background index is rounded", "background_index", 9, 5.5, 6, false},
        {"a blend colour reads back as an int32", "background_blend", 1, -1, -1, false},
        {"alpha", "background_alpha", 7, 0.25, 0.25, false},
    };
    for (const auto& c : cases) {
        // The flag stays set once a write has announced itself, so it is cleared before each case.
        GR_ViewDirty = false;
        EXPECT_TRUE(Set(c.name, c.written, c.index)) << c.what;
        // The cast turns -1 into 4294967295, so one comparison sends both negative and too large
        // indexes to slot 0, while 7 stays 7.
        const int32_t slot = uint32_t(c.index) > 7 ? 0 : c.index;
        EXPECT_EQ(Real(c.name, slot), c.read) << c.what;
        EXPECT_EQ(GR_ViewDirty, c.announced) << c.what;
    }
    // These look past the rows at the fields themselves: 33 was written at index 8, 10.5 at view
    // 2, and 5.5 at background index 9, which is slot 0 and rounds to the even 6.
    EXPECT_EQ(Run_Room->views[0].viewY, 33);
    EXPECT_EQ(Run_Room->views[2].portX, 10);
    EXPECT_EQ(Run_Room->backgrounds[0].index, 6);
    // The 320 comes from SetUp. The write to index -1 changed the same field in slot 0 and must
    // not have reached slot 3.
    EXPECT_EQ(Real("view_wport", 3), 320) << "other slots keep what the room had";

    EXPECT_TRUE(Set("background_color", 0x123456));
    EXPECT_EQ(Real("background_colour"), 0x123456) << "both spellings are one variable";
    EXPECT_TRUE(Set("view_enabled", 1));
    EXPECT_TRUE(Run_Room->enableViews);
    EXPECT_EQ(Real("background_width", -1), 0) << "a slot that shows no background has no size";
}

TEST_F(RoomVariablesTest, RoomSpeedRefusesSpeedsThatRoundToZeroAndFollowsTheGamesVersion) {
    Start();
    const int32_t before = Run_Room->speed;
    {
        // The inner block ends the capture, so it covers the refused write alone.
        ReportCapture capture;
        EXPECT_FALSE(Set("room_speed", 0.4));
        EXPECT_TRUE(Contains(capture.Lines(), "Trying to set the room speed to a value <= 0."));
    }
    EXPECT_EQ(Run_Room->speed, before);
    // Rounding would give 60, so the expected 59 tells cutting from rounding.
    EXPECT_TRUE(Set("room_speed", 59.7));
    EXPECT_EQ(Run_Room->speed, 59) << "older games cut the speed toward zero";

    // From here the same row works on the clock. The room keeps the 59 from the write before,
    // which shows that the two stores are separate.
    g_GameData.version2 = true;
    EXPECT_TRUE(Set("room_speed", 45.5));
    EXPECT_EQ(Real("room_speed"), 45.5) << "version-2 games set the game-speed clock";
    EXPECT_EQ(Run_Room->speed, 59);
}

TEST_F(RoomVariablesTest, TransitionKindIsDroppedWithANoteAndStepsAreIgnored) {
    ReportCapture capture;
    EXPECT_TRUE(Set("transition_kind", 2));
    EXPECT_EQ(Real("transition_kind"), 0);
    EXPECT_TRUE(Contains(capture.Lines(), "BUG: Room transitions don't function well - setting to 0"));
    // The write is accepted but has no effect, so a script that sets it runs on and reads 0.
    EXPECT_TRUE(Set("transition_steps", 10));
    EXPECT_EQ(Real("transition_steps"), 0);
}

}  // namespace
