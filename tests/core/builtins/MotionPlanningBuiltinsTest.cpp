// The motion-planning and path-following builtins called by name in a room with a wall: grids and
// their routes around the wall's instances, the planners acting on the caller, path following,
// ds_grid copies, and the reports of missing paths and grids.
#include "core/BuiltinWorld.h"

#include "core/builtins/MotionPlanningBuiltins.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "data/structures/CDSGrid.h"
#include "data/structures/DSHandleTables.h"
#include "functions/GameBuiltins.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/instances/Instance.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/objects/ScriptRef.h"
#include "simulation/motion/MotionGrid.h"
#include "simulation/motion/MotionPlanning.h"
#include "simulation/paths/Path.h"
#include "simulation/paths/PathTable.h"
#include "sprites/SpriteWorld.h"
#include "support/MakePath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Index of the wall in the object list that SetUp loads, where the caller is 0 and "lonely" is 2.
// It is passed as a double wherever a builtin takes an object.
constexpr int32_t kWall = 1;

// Answers true for cells holding 1.
void HoldsOne(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Only the first argument is read. A cell holding 2 answers 0 here though it is not zero,
    // which lets the ds_grid test tell this function apart from the rule used without one.
    Value_SetReal(&result, args[0].real == 1 ? 1 : 0);
}

// A 640 x 480 room of 16 x 16 boxes: the caller (object 0) at (0, 80), and walls (object 1,
// solid) down the fourth column of 16-pixel cells but for its fifth row: at x 48 and y 0, 16, 32,
// 48 and 80.
class MotionPlanningBuiltinsTest : public world::BuiltinWorld {
protected:
    // The steps depend on each other: the base set-up comes first, the sprite both objects use is
    // loaded before the objects, and Start comes last because self_ is read from the running room.
    void SetUp() override {
        BuiltinWorld::SetUp();
        ASSERT_TRUE(Sprites_LoadInto(spriteBytes_, {BoxSprite("spr_box", 16)}));
        datafile::ObjectDef caller = world::ObjectOf("caller");
        caller.sprite = 0;
        datafile::ObjectDef wall = world::ObjectOf("wall");
        wall.sprite = 0;
        wall.solid = true;
        ASSERT_TRUE(Load({caller, wall, world::ObjectOf("lonely")},
                         {world::RoomAt({{0, 0, 80}, {kWall, 48, 0}, {kWall, 48, 16}, {kWall, 48, 32}, {kWall, 48, 48},
                                         {kWall, 48, 80}})}));
        Start();
        // The caller is placed first in the room, and the fixture relies on it being the head of
        // the active list. With another placement order, self_ would be a wall.
        self_ = Run_Room->activeList.head;
    }
    // Motion grids, ds_grids and the potential settings live outside the fixture and would carry
    // over into the next test. A grid left behind would take index 0, which the tests expect for
    // their first grid, and PotentialSettingsAreRaisedToOne overwrites the settings.
    void TearDown() override {
        MotionGrid_DestroyAll();
        DS_GridTable.DestroyAll();
        Motion_PotentialSettings(30, 10, 3, true);
        BuiltinWorld::TearDown();
    }
    const RValue& CallWith(const char* name, std::vector<RValue> args) { return Call(name, self_, std::move(args)); }
    // The grid's cells row by row: '#' blocked, '.' free.
    static std::vector<std::string> Rows(int32_t grid, int32_t horizontal, int32_t vertical) {
        // Every cell starts as free and is marked only where the grid answers -1. Callers pass the
        // grid's own size, because mp_grid_get_cell answers -1 outside a grid too and such cells
        // would read as blocked.
        std::vector<std::string> rows(size_t(vertical), std::string(size_t(horizontal), '.'));
        for (int32_t v = 0; v < vertical; ++v)
            for (int32_t h = 0; h < horizontal; ++h)
                if (MotionGrid_GetCell(grid, h, v) == -1) rows[size_t(v)][size_t(h)] = '#';
        return rows;
    }

    // Borrowed from the running room and never deleted here.
    CInstance* self_ = nullptr;
    // A member rather than a local of SetUp, so that the bytes given to Sprites_LoadInto last as
    // long as the test.
    std::vector<uint8_t> spriteBytes_;
};

// The list has 25 names and the family's own table 23, so the check also pins names registered
// around the family. ds_grid_to_mp_grid is listed with -1 because its argument count varies: it is
// called with two and with three arguments in this suite.
TEST_F(MotionPlanningBuiltinsTest, TheFamilyTakesItsPlacesInTheGameModulesOrder) {
    const Registration expected[] = {
        {"distance_to_object", 1},        {"path_start", 4},
        {"path_end", 0},                  {"mp_linear_step", 4},
        {"mp_linear_path", 5},            {"mp_linear_step_object", 4},
        {"mp_linear_path_object", 5},     {"mp_potential_settings", 4},
        {"mp_potential_step", 4},         {"mp_potential_path", 6},
        {"mp_potential_step_object", 4},  {"mp_potential_path_object", 6},
        {"mp_grid_create", 6},            {"mp_grid_destroy", 1},
        {"mp_grid_clear_all", 1},         {"mp_grid_clear_cell", 3},
        {"mp_grid_clear_rectangle", 5},   {"mp_grid_add_cell", 3},
        {"mp_grid_get_cell", 3},          {"mp_grid_add_rectangle", 5},
        {"mp_grid_add_instances", 3},     {"mp_grid_path", 7},
        {"mp_grid_draw", 1},              {"mp_grid_to_ds_grid", 2},
        {"collision_point", 5},
    };
    ExpectRegisteredOnceInOrder(expected);
    EXPECT_EQ(Game_MotionPlanningBuiltins.size(), 23u);
    // Ties the two tables together: a builtin added to the family but forgotten in the
    // registration order counts 0 here, and one placed twice counts 2.
    for (const BuiltinFunctionRecord& record : Game_MotionPlanningBuiltins)
        EXPECT_EQ(std::count_if(Game_RegistrationOrder.begin(), Game_RegistrationOrder.end(),
                                [&](const char* name) { return std::string(name) == record.name; }),
                  1)
            << record.name << " is not placed once in the registration order";
    const Registration grids[] = {{"ds_grid_sort", 3}, {"ds_grid_to_mp_grid", -1}};
    ExpectRegisteredOnceInOrder(grids);
}

TEST_F(MotionPlanningBuiltinsTest, GridsAreMadeMarkedAndReadThroughTheirIndex) {
    // These run before any grid exists, so a count of 0 afterwards shows that a refusal leaves
    // nothing behind. 65536 x 65536 is 2^32, which wraps to 0 in 32 bits, so a size check on a
    // wrapped product would miss it.
    const struct {
        const char* what;
        std::initializer_list<double> args;
    } refused[] = {
        {"no columns", {0, 0, 0, 4, 16, 16}},
        {"negative rows", {0, 0, 4, -5, 16, 16}},
        {"65536 x 65536 cells", {0, 0, 65536, 65536, 1, 1}},
        {"a cell width of 0", {0, 0, 4, 4, 0, 16}},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(Real("mp_grid_create", c.args), -1) << c.what;
        EXPECT_EQ(MotionGrid_Count(), 0) << c.what;
    }
    EXPECT_EQ(Real("mp_grid_create", {0, 0, 4, 3, 16, 16}), 0);
    EXPECT_EQ(Real("mp_grid_create", {0, 0, 4, 3, 16, 16}), 1);
    Call("mp_grid_destroy", {0});
    // Index 1 is still taken, so the answer 0 shows that a new grid fills the lowest gap instead
    // of going to the end. The rest of the test uses this grid: origin (100, 50), 6 columns, 4
    // rows, cells of 10 x 10.
    EXPECT_EQ(Real("mp_grid_create", {100, 50, 6, 4, 10, 10}), 0) << "the freed index";

    const RealAnswerCase cells[] = {
        {"a free cell", "mp_grid_get_cell", {0, 5, 3}, 0},
        {"left of the grid", "mp_grid_get_cell", {0, -1, 0}, -1},
        {"below the grid", "mp_grid_get_cell", {0, 0, 4}, -1},
        {"a destroyed grid", "mp_grid_get_cell", {2, 0, 0}, -1},
    };
    for (const RealAnswerCase& c : cells) EXPECT_EQ(Real(c.name, c.args), c.expected) << c.what;
    Call("mp_grid_add_cell", {0, 5, 3});
    EXPECT_EQ(Real("mp_grid_get_cell", {0, 5, 3}), -1);
    Call("mp_grid_clear_cell", {0, 5, 3});
    EXPECT_EQ(Real("mp_grid_get_cell", {0, 5, 3}), 0);

    // Pixels become cells by taking off the origin and dividing by the cell size: x 112 to 135
    // gives 1.2 to 3.5, columns 1 to 3, and y 61 to 79 gives 1.1 to 2.9, rows 1 and 2. A cell that
    // is only partly covered is marked as well.
    const std::vector<std::string> marked = {"......", ".###..", ".###..", "......"};
    Call("mp_grid_add_rectangle", {0, 112, 61, 135, 79});
    EXPECT_EQ(Rows(0, 6, 4), marked);
    Call("mp_grid_clear_all", {0});
    Call("mp_grid_add_rectangle", {0, 135, 79, 112, 61});
    EXPECT_EQ(Rows(0, 6, 4), marked) << "the corners swapped";
    // Here only the x values are swapped while y runs upward, so each axis has to be put in order
    // by itself.
    Call("mp_grid_clear_rectangle", {0, 135, 61, 112, 79});
    EXPECT_EQ(Rows(0, 6, 4), (std::vector<std::string>{"......", "......", "......", "......"}));
}

TEST_F(MotionPlanningBuiltinsTest, CopiesToAndFromDsGridsOfTheSameSizeOnly) {
    ASSERT_EQ(Real("mp_grid_create", {0, 0, 3, 2, 16, 16}), 0);
    Call("mp_grid_add_cell", {0, 2, 1});
    // Both grids hold six cells, but one is 3 x 2 and the other 2 x 3. Comparing the number of
    // cells would let the second through; width and height must each match.
    const double same = Real("ds_grid_create", {3, 2}), other = Real("ds_grid_create", {2, 3});
    // A value that neither a blocked cell (-1) nor a free one (0) would write, so any copying into
    // this grid would show.
    Call("ds_grid_set", {other, 0, 0, 7});
    {
        ReportCapture capture;
        Call("mp_grid_to_ds_grid", {0, other});
        Call("ds_grid_to_mp_grid", {other, 0});
        EXPECT_EQ(capture.Lines(),
                  (std::vector<std::string>{"ERROR!!! :: Error, grid sizes do not match (mp_grid_to_ds_grid) \n",
                                            "ERROR!!! :: ds_grid_to_mp_grid :: Error, grid sizes do not match\n"}));
    }
    EXPECT_EQ(Real("ds_grid_get", {other, 0, 0}), 7) << "nothing written";
    EXPECT_EQ(Rows(0, 3, 2), (std::vector<std::string>{"...", "..#"})) << "nothing marked";

    Call("mp_grid_to_ds_grid", {0, same});
    EXPECT_EQ(Real("ds_grid_get", {same, 2, 1}), -1);
    EXPECT_EQ(Real("ds_grid_get", {same, 1, 1}), 0);

    Call("ds_grid_clear", {same, 0});
    Call("ds_grid_set", {same, 1, 0, 1});
    Call("ds_grid_set", {same, 0, 1, 2});
    // The cell (2, 1) was blocked before this call and is free after it: a 0 in the ds_grid clears
    // its cell, so the copy replaces the old marks and does not add to them.
    Call("ds_grid_to_mp_grid", {same, 0});
    EXPECT_EQ(Rows(0, 3, 2), (std::vector<std::string>{".#.", "#.."})) << "every value not 0";

    // With a function as third argument, its answer decides instead of the value. The 1 at (1, 0)
    // still blocks its cell, while the 2 at (0, 1), which blocked under the two-argument rule, now
    // leaves its cell free.
    CScriptRef* method = Method_CreateNative(HoldsOne, 3, false);
    std::vector<RValue> args = {RealValue(same), RealValue(0), ObjectValue(method)};
    Call("ds_grid_to_mp_grid", nullptr, args);
    EXPECT_EQ(Rows(0, 3, 2), (std::vector<std::string>{".#.", "..."})) << "where the function answers true";
    // The collector has to drop the object before it is deleted, or it would be left with a
    // pointer to freed memory.
    GC_ForgetObject(method);
    delete method;

    ReportCapture capture;
    // If the bad argument were merely ignored, the two-argument rule would apply and the 2 at (0,
    // 1) would block its cell again. The unchanged rows rule that out.
    Call("ds_grid_to_mp_grid", {same, 0, 12345});
    EXPECT_FALSE(capture.Lines().empty()) << "a third argument that is no function is reported";
    EXPECT_EQ(Rows(0, 3, 2), (std::vector<std::string>{".#.", "..."})) << "and nothing marked";
}

TEST_F(MotionPlanningBuiltinsTest, AGridOverTheWallsInstancesFindsARouteAroundThem) {
    ASSERT_EQ(Real("mp_grid_create", {0, 0, 8, 6, 16, 16}), 0);
    Call("mp_grid_add_instances", {0, double(kWall), 0});
    EXPECT_EQ(Rows(0, 8, 6),
              (std::vector<std::string>{"...#....", "...#....", "...#....", "...#....", "........", "...#...."}));
    const int32_t path = Path_Add();
    for (double diagonal : {0, 1}) {
        // Start and goal are cell centres, (8, 8) in column 0 and (120, 8) in column 7 of the top
        // row, on opposite sides of the wall. The last argument allows diagonal moves, and both
        // settings must find a way.
        EXPECT_EQ(Real("mp_grid_path", {0, double(path), 8, 8, 120, 8, diagonal}), 1) << diagonal;
        const CPath& route = *Path_Get(path);
        ASSERT_GE(route.GetPointCount(), 2) << diagonal;
        EXPECT_EQ(route.GetPoint(0).x, 8);
        EXPECT_EQ(route.GetPoint(route.GetPointCount() - 1).x, 120);
        bool belowTheWall = false;
        for (int32_t i = 0; i < route.GetPointCount(); ++i) {
            const CPathPoint p = route.GetPoint(i);
            // Dividing by 16 gives the cell directly because the grid starts at (0, 0) and has
            // 16-pixel cells. A point on a wall cell would answer -1.
            EXPECT_EQ(MotionGrid_GetCell(0, int32_t(p.x) / 16, int32_t(p.y) / 16), 0) << diagonal << " point " << i;
            // (56, 72) is the centre of column 3, row 4: 3 * 16 + 8 and 4 * 16 + 8. It is the one
            // free cell of the wall's column, so a valid route of either kind must contain it.
            belowTheWall = belowTheWall || (p.x == 56 && p.y == 72);
        }
        EXPECT_TRUE(belowTheWall) << diagonal << ": through the wall's one gap";
    }
    EXPECT_EQ(Real("mp_grid_path", {0, double(path), 8, 8, 56, 8, 0}), 0) << "a goal on the wall";
}

TEST_F(MotionPlanningBuiltinsTest, AMissingPathIsReportedAndAnswersUndefined) {
    const struct {
        const char* name;
        std::initializer_list<double> args;
    } cases[] = {
        {"mp_grid_path", {0, 9, 8, 8, 120, 8, 0}},
        {"mp_linear_path", {9, 100, 80, 8, 0}},
        {"mp_linear_path_object", {9, 100, 80, 8, double(kWall)}},
        {"mp_potential_path", {9, 100, 80, 8, 2, 0}},
        {"mp_potential_path_object", {9, 100, 80, 8, 2, double(kWall)}},
    };
    // The grid has to exist for the mp_grid_path case, so that the path is the only thing missing
    // there.
    ASSERT_EQ(Real("mp_grid_create", {0, 0, 8, 6, 16, 16}), 0);
    for (const auto& c : cases) {
        ReportCapture capture;
        const RValue& answer = Call(c.name, c.args, self_);
        EXPECT_EQ(Value_Kind(&answer), VALUE_UNDEFINED) << c.name;
        // Comparing the whole list also shows that each call reports once.
        EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"ERROR!!! :: Trying to assign to a non-existing path.\n"}))
            << c.name;
    }
    EXPECT_EQ(self_->x, 0) << "the caller stays";
}

TEST_F(MotionPlanningBuiltinsTest, StepsTowardAGoalBehindASolidStopShortOfIt) {
    const struct {
        const char* name;
        double avoided;  // check all, or the object
    } cases[] = {
        {"mp_linear_step", 0},
        {"mp_linear_step", 1},
        {"mp_linear_step_object", double(kWall)},
    };
    for (const auto& c : cases) {
        self_->SetPosition(0, 80);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(Real(c.name, {100, 80, 8, c.avoided}, self_), 0) << c.name;
        // Steps of 8 take the caller to 8, 16, 24 and 32. At 32 its box ends where the wall
        // begins, at 48, and at 40 it would overlap, so the remaining six calls leave it in place.
        // All ten answer 0 because the goal is not reached.
        EXPECT_EQ(self_->x, 32) << c.name << ": the last free step, touching the wall";
        EXPECT_EQ(Real("place_meeting", {self_->x, self_->y, double(kWall)}, self_), 0) << c.name;
    }
    self_->SetPosition(0, 80);
    // The goal is 3 pixels away and the step is 5, so the caller lands on the goal without
    // overshooting.
    EXPECT_EQ(Real("mp_linear_step", {3, 80, 5, 0}, self_), 1) << "a goal within the step";
    EXPECT_EQ(self_->x, 3);

    const int32_t path = Path_Add();
    // The path starts from the caller at x 3 and goes to 11, 19 and 27. At 35 the 16-pixel box
    // would reach 51, past the wall's edge at 48. The unfinished path is still stored, although
    // the answer is 0.
    EXPECT_EQ(Real("mp_linear_path", {double(path), 100, 80, 8, 0}, self_), 0);
    EXPECT_EQ(Path_Get(path)->GetPoint(Path_Get(path)->GetPointCount() - 1).x, 27) << "the last free step";
    EXPECT_EQ(self_->x, 3) << "the caller stays";
    // From (3, 80) to (3, 40) the box stays left of x 48, so the planner meets no solid on the
    // straight way.
    EXPECT_EQ(Real("mp_potential_path", {double(path), 3, 40, 4, 4, 0}, self_), 1) << "a free way up";
    EXPECT_EQ(Path_Get(path)->GetPoint(Path_Get(path)->GetPointCount() - 1).y, 40);
    EXPECT_EQ(self_->y, 80) << "the caller stays";
}

TEST_F(MotionPlanningBuiltinsTest, PotentialSettingsAreRaisedToOne) {
    // The first three settings have a minimum of 1, so 0 is raised. The fourth is a switch, and
    // its 0 is kept as false.
    const RValue& answer = Call("mp_potential_settings", {0, 0, 0, 0});
    EXPECT_EQ(Value_Kind(&answer), VALUE_UNDEFINED);
    const MotionPotentialSettings stored = Motion_GetPotentialSettings();
    EXPECT_EQ(stored.maxRotation, 1);
    EXPECT_EQ(stored.rotationStep, 1);
    EXPECT_EQ(stored.lookAhead, 1);
    EXPECT_FALSE(stored.turnOnSpot);
}

TEST_F(MotionPlanningBuiltinsTest, PathFollowingStartsAtEitherEndAndEnds) {
    const int32_t path = MakePath({{100, 200, 100}, {300, 200, 100}}, false);
    // The arguments are path, speed, end action and whether the path is absolute. Position runs
    // from 0 at the first point to 1 at the last, so the speed of -2 begins at (300, 200).
    Call("path_start", {double(path), -2, 1, 1}, self_);
    ASSERT_NE(self_->GetPathState(), nullptr);
    EXPECT_EQ(self_->GetPathState()->pathIndex, path);
    EXPECT_EQ(self_->GetPathState()->pathPosition, 1) << "a negative speed starts at the end";
    EXPECT_EQ(self_->GetPathState()->pathSpeed, -2);
    EXPECT_EQ(self_->GetPathState()->pathEndAction, 1);
    EXPECT_EQ(self_->x, 300) << "an absolute path moves the caller to where it starts";
    EXPECT_EQ(self_->y, 200);

    // The caller still stands at x 300, where the absolute start put it. The origin is therefore
    // 300, not the 100 of the path's first point.
    Call("path_start", {double(path), 2, 0, 0}, self_);
    EXPECT_EQ(self_->GetPathState()->pathPosition, 0);
    EXPECT_EQ(self_->GetPathState()->pathOriginX, 300) << "a relative path starts where the caller is";

    Call("path_end", {}, self_);
    EXPECT_EQ(self_->GetPathState()->pathIndex, -1);
    // The path state outlives path_end with index -1, and a start on a missing path must leave it
    // that way instead of storing 99.
    Call("path_start", {99, 2, 0, 1}, self_);
    EXPECT_EQ(self_->GetPathState()->pathIndex, -1) << "a missing path";
}

}  // namespace
