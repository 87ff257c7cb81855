// Motion-planning grids copied to and from ds_grids: the values written, the marks read with and
// without a function, the reports, and functions that destroy or resize a grid while they run.
#include "data/structures/CDSGrid.h"
#include "data/structures/DSHandleTables.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/objects/ScriptRef.h"
#include "simulation/motion/MotionGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// One call of the marking function as Marker saw it: the ds_grid value it was handed and the
// cell's column and row. A value that is not a real is stored as -99, so a wrong argument kind
// shows up as a mismatch instead of being read from the wrong field.
struct Visit {
    double value, x, y;
};

// What the test's function does on each call: it records the call, runs the test's action and
// answers the action's bool.
std::vector<Visit>& Visits() {
    // Marker is a plain function pointer and cannot capture anything, so the record and the action
    // live in function-local statics that it shares with the tests. They outlive a single test,
    // which is why the fixture clears them.
    static std::vector<Visit> visits;
    return visits;
}
// Receives the number of the current call, counted from 1. It is empty until a test assigns it,
// and calling an empty std::function throws, so a test that lets Marker run has to set it first.
std::function<bool(int32_t call)>& Action() {
    static std::function<bool(int32_t)> action;
    return action;
}

// The call is recorded before the action runs, so the size of the record is the number of the
// current call, and a call whose action destroys a grid is still counted. The bool goes back to
// the copy as a real 1 or 0.
void Marker(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    ASSERT_EQ(argc, 3);
    Visits().push_back({Value_Kind(&args[0]) == VALUE_REAL ? args[0].real : -99, args[1].real, args[2].real});
    Value_SetReal(&result, Action()(int32_t(Visits().size())) ? 1 : 0);
}

class MotionGridCopyTest : public ::testing::Test {
protected:
    // Wraps Marker as a three-argument method value, the form in which MotionGrid_FromDSGrid takes
    // its function.
    void SetUp() override {
        Visits().clear();
        method_ = Method_CreateNative(Marker, 3, false);
        function_ = ObjectValue(method_);
    }
    void TearDown() override {
        // An action may hold references to locals of a finished test body, so it is dropped here
        // before anything else is taken down.
        Action() = nullptr;
        // The fixture deletes the method itself, so the collector has to let go of it first;
        // otherwise it would be left with a pointer to freed memory.
        GC_ForgetObject(method_);
        delete method_;
        // Both tables are global, so emptying them keeps the handles of one test out of the next.
        MotionGrid_DestroyAll();
        DS_GridTable.DestroyAll();
    }

    static int32_t NewDsGrid(int32_t width, int32_t height) { return DS_GridTable.Add(new CDS_Grid(width, height)); }
    static CDS_Grid& Ds(int32_t handle) { return *DS_GridTable.Get(handle); }
    static void SetDs(int32_t handle, int32_t x, int32_t y, const RValue& value) {
        DS_GridCellOp(Ds(handle).proxy, DS_GRID_SET, Ds(handle).Cell(x, y), &value);
    }
    // The grid's cells row by row: '#' blocked, '.' free.
    static std::string Cells(int32_t grid, int32_t width, int32_t height) {
        std::string cells;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) cells += MotionGrid_GetCell(grid, x, y) == -1 ? '#' : '.';
        return cells;
    }

    CScriptRef* method_ = nullptr;
    RValue function_{};
};

TEST_F(MotionGridCopyTest, TheGridIsWrittenAsRealsIntoADsGridOfItsSize) {
    const int32_t grid = MotionGrid_Create(0, 0, 3, 2, 16, 16);
    MotionGrid_AddCell(grid, 1, 0);
    MotionGrid_AddCell(grid, 2, 1);
    const int32_t ds = NewDsGrid(3, 2);
    // A string is put in cell (1, 0) beforehand, so the copy has to change the kind of the cell
    // and not just its number.
    RValue text = StringValue("replaced");
    SetDs(ds, 1, 0, text);
    ReleaseBuilt(&text);
    MotionGrid_ToDSGrid(grid, ds);
    // Indexed row first, while the grid calls take the column first: the blocked cell (1, 0) is
    // expected[0][1] and (2, 1) is expected[1][2].
    const double expected[2][3] = {{0, -1, 0}, {0, 0, -1}};
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            // The kind is asserted before the number is read, since the real field means nothing
            // for a value of another kind.
            ASSERT_EQ(Value_Kind(Ds(ds).Cell(x, y)), VALUE_REAL) << x << ", " << y;
            EXPECT_EQ(Ds(ds).Cell(x, y)->real, expected[y][x]) << x << ", " << y;
        }
    }
}

TEST_F(MotionGridCopyTest, AMissingGridOrAnotherSizeIsReportedAndChangesNothing) {
    const int32_t grid = MotionGrid_Create(0, 0, 3, 2, 16, 16);
    MotionGrid_AddCell(grid, 0, 0);
    const int32_t same = NewDsGrid(3, 2), wider = NewDsGrid(4, 2), flatter = NewDsGrid(3, 1);
    // The 7 differs from the -1 that the blocked corner cell would write, so a copy that went
    // ahead into a ds_grid would be seen.
    for (int32_t ds : {same, wider, flatter}) SetDs(ds, 0, 0, RealValue(7));
    const struct {
        const char* what;
        int32_t grid, ds;
        const char* toDs;
        const char* fromDs;
    } cases[] = {
        {"a missing grid", 5, same, "Invalid source or destination grid",
         "ds_grid_to_mp_grid :: Invalid source or destination grid"},
        {"a missing ds_grid", grid, 9, "Invalid source or destination grid",
         "ds_grid_to_mp_grid :: Invalid source or destination grid"},
        {"a wider ds_grid", grid, wider, "Error, grid sizes do not match (mp_grid_to_ds_grid) ",
         "ds_grid_to_mp_grid :: Error, grid sizes do not match"},
        {"a flatter ds_grid", grid, flatter, "Error, grid sizes do not match (mp_grid_to_ds_grid) ",
         "ds_grid_to_mp_grid :: Error, grid sizes do not match"},
    };
    for (const auto& c : cases) {
        // Both ways of reading marks must refuse alike. No action is set in this test, so a call
        // to the function would throw as well as leave a visit behind.
        for (const RValue* function : {static_cast<const RValue*>(nullptr), static_cast<const RValue*>(&function_)}) {
            ReportCapture capture;
            MotionGrid_ToDSGrid(c.grid, c.ds);
            // The two copies take their source first, so the handles swap places between the
            // calls. Each refused copy adds one report line, in this order.
            MotionGrid_FromDSGrid(c.ds, c.grid, function);
            EXPECT_EQ(capture.Lines(), (std::vector<std::string>{std::string("ERROR!!! :: ") + c.toDs + "\n",
                                                                 std::string("ERROR!!! :: ") + c.fromDs + "\n"}))
                << c.what;
        }
        EXPECT_EQ(Cells(grid, 3, 2), "#.....") << c.what;
        for (int32_t ds : {same, wider, flatter}) EXPECT_EQ(Ds(ds).Cell(0, 0)->real, 7) << c.what;
    }
    EXPECT_TRUE(Visits().empty()) << "the function is never called";
}

TEST_F(MotionGridCopyTest, ValuesOtherThanZeroBlockTheirCells) {
    const int32_t grid = MotionGrid_Create(0, 0, 3, 2, 16, 16);
    // Blocks all six cells first, so the free cells in the result were cleared by the copy and
    // were not free from the start.
    MotionGrid_AddRectangle(grid, 0, 0, 100, 100);
    const int32_t ds = NewDsGrid(3, 2);
    const RValue values[] = {RealValue(0),     RealValue(2),  RealValue(-0.5), RealValue(std::numeric_limits<double>::quiet_NaN()),
                             RealValue(0.0001), RealValue(-0.0)};
    // Fills row by row: index 3, the NaN, goes to column 0 of row 1. The -0.5 and 0.0001 would
    // become 0 if cut to whole numbers, and -0.0 compares equal to 0, so it must free its cell.
    for (int32_t i = 0; i < 6; ++i) SetDs(ds, i % 3, i / 3, values[i]);
    MotionGrid_FromDSGrid(ds, grid, nullptr);
    EXPECT_EQ(Cells(grid, 3, 2), ".####.") << "0 frees, NaN and every other number blocks";
}

TEST_F(MotionGridCopyTest, AFunctionMarksExactlyTheCellsItAnswersTrueForRowByRow) {
    const int32_t grid = MotionGrid_Create(0, 0, 3, 2, 16, 16);
    // The first call answers false, so this blocked cell must come out free: the function's answer
    // replaces the old mark and is not added to it.
    MotionGrid_AddCell(grid, 0, 0);
    const int32_t ds = NewDsGrid(3, 2);
    for (int32_t i = 0; i < 6; ++i) SetDs(ds, i % 3, i / 3, RealValue(10 + i));
    // True for the second, third and sixth calls.
    Action() = [](int32_t call) { return call == 2 || call == 3 || call == 6; };
    MotionGrid_FromDSGrid(ds, grid, &function_);
    EXPECT_EQ(Cells(grid, 3, 2), ".##..#");
    ASSERT_EQ(Visits().size(), 6u);
    // The values rise in the order they were written, so the visits prove the order as well as the
    // arguments: the fifth call gets 14 at column 1, row 1.
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(Visits()[i].value, 10 + i) << i;
        EXPECT_EQ(Visits()[i].x, i % 3) << i;
        EXPECT_EQ(Visits()[i].y, i / 3) << i;
    }
}

TEST_F(MotionGridCopyTest, AFunctionThatDestroysOrResizesAGridStopsTheMarking) {
    const struct {
        const char* what;
        std::function<void(int32_t grid, int32_t ds)> change;
        bool gridLeft;
    } cases[] = {
        {"the motion grid destroyed", [](int32_t grid, int32_t) { MotionGrid_Destroy(grid); }, false},
        {"the motion grid made again smaller",
         [](int32_t grid, int32_t) {
             // The new grid takes the freed index, so looking the index up again still finds a
             // grid, but one of 1 x 1 cells. Marking must stop here too, not just when the index
             // is empty.
             MotionGrid_Destroy(grid);
             ASSERT_EQ(MotionGrid_Create(0, 0, 1, 1, 16, 16), grid);
         },
         false},
        {"the ds_grid destroyed", [](int32_t, int32_t ds) { DS_GridTable.Destroy(ds); }, true},
        {"the ds_grid resized", [](int32_t, int32_t ds) { Ds(ds).Resize(2, 2); }, true},
    };
    for (const auto& c : cases) {
        Visits().clear();
        const int32_t grid = MotionGrid_Create(0, 0, 3, 2, 16, 16);
        MotionGrid_AddRectangle(grid, 0, 0, 100, 100);
        const int32_t ds = NewDsGrid(3, 2);
        // Captures the case and handles by reference, which holds because the copy runs them
        // within this same iteration. The change comes during the third call, at cell (2, 0), with
        // three cells still to visit.
        Action() = [&](int32_t call) {
            if (call == 3) c.change(grid, ds);
            return false;
        };
        MotionGrid_FromDSGrid(ds, grid, &function_);
        EXPECT_EQ(Visits().size(), 3u) << c.what;
        // With the motion grid gone or replaced there are no 3 x 2 cells left to compare. Where it
        // is left, the false answers of calls 1 and 2 freed their cells, while the third call's
        // own answer is not written.
        if (c.gridLeft) {
            EXPECT_EQ(Cells(grid, 3, 2), "..####") << c.what << ": the calls before it are written";
        }
        MotionGrid_DestroyAll();
        DS_GridTable.DestroyAll();
    }
}

}  // namespace
