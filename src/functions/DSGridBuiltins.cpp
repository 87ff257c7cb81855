// Grids by handle: cell access with its out-of-bounds console lines, region and disk operations,
// statistics and searches, sorting, shuffling and text forms. No grid builtin takes DsMutex.

#include "data/structures/CDSGrid.h"
#include "data/structures/DSDirectEntries.h"
#include "functions/DSBuiltinShapes.h"
#include "functions/DSBuiltins.h"
#include "functions/Random.h"
#include "runtime/diagnostics/Console.h"

namespace {

CDS_Grid* ArgGrid(const RValue* args) { return DS_ArgStructure<CDS_Grid>(args); }

void ds_grid_create(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, DS_CreateGrid(Value_GetArgInt32(args, 0), Value_GetArgInt32(args, 1)));
}

void ds_grid_resize(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CDS_Grid* grid = ArgGrid(args);
    if (!grid) return;
    const int32_t width = Value_GetArgInt32(args, 1);
    const int32_t height = Value_GetArgInt32(args, 2);
    // Tested before Resize is called, so a refused size leaves the grid with its old cells and
    // dimensions.
    if (!DS_GridSizeFits(width, height)) {
        Error_Report("ds_grid_resize :: a grid of %d x %d cells is too large", width, height);
        return;
    }
    grid->Resize(width, height);
}

template <int32_t (CDS_Grid::*size)>
void GridSize(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Set first, so that a bad handle still answers 0 after its report.
    Value_SetReal(&result, 0.0);
    if (const CDS_Grid* grid = ArgGrid(args)) Value_SetReal(&result, grid->*size);
}

// Grids do not use the shared DS_Clear, because their Clear needs the value in argument 1.
void ds_grid_clear(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CDS_Grid* grid = ArgGrid(args)) grid->Clear(&args[1]);
}

// The cell that arguments 0 to 2 (handle, x, y) name, or null after the report or console line.
RValue* ArgCell(const RValue* args, const char* verb, CDS_Grid** owner) {
    // Kept in a local because the console line below prints the handle as well as using it for the
    // lookup.
    const int32_t handle = Value_GetArgInt32(args, 0);
    const int32_t x = Value_GetArgInt32(args, 1);
    const int32_t y = Value_GetArgInt32(args, 2);
    CDS_Grid* grid = DS_Lookup(DS_GridTable, handle);
    if (!grid) return nullptr;
    if (!grid->Contains(x, y)) {
        // Reading [5,2] from a 4 by 3 grid with handle 0 prints "Grid 0, index out of bounds
        // reading [5,2] - size is [4,3]". The script carries on, and the caller sees null.
        g_DebugConsole->Output("Grid %d, index out of bounds %s [%d,%d] - size is [%d,%d]\n", handle, verb, x, y,
                               grid->width, grid->height);
        return nullptr;
    }
    *owner = grid;
    // The grid goes out with the cell because a write needs its proxy. The owner is set only when
    // the handle and the position have both passed, so callers test the cell alone.
    return grid->Cell(x, y);
}

// What the set forms give back: nothing, the new value or the cell's old value.
enum class SetResult { None, Value, Previous };

// With a cell that holds 3 and a new value of 8, Value (ds_grid_set_pre) answers 8, Previous
// (ds_grid_set_post) answers 3, and None (ds_grid_set) leaves the result untouched. When no cell
// is found, all three leave it untouched and store nothing.
template <SetResult answer>
void GridSet(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CDS_Grid* grid = nullptr;
    RValue* cell = ArgCell(args, "writing", &grid);
    if (!cell) return;
    // The old value must be copied out before Store overwrites the cell.
    if (answer == SetResult::Previous) Value_Assign(&result, cell);
    // Writes to a cell go through the grid's proxy, here and in the unchecked setter, not through
    // a plain Value_Assign.
    grid->proxy.Store(cell, &args[3]);
    if (answer == SetResult::Value) Value_Assign(&result, &args[3]);
}

// ArgCell requires an owner, but a read has no use for it. After a failed lookup the result stays
// as it was on entry.
void ds_grid_get(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CDS_Grid* grid = nullptr;
    if (const RValue* cell = ArgCell(args, "reading", &grid)) Value_Assign(&result, cell);
}

// The forms for run-time checks off: a call that names no grid or no cell does nothing, silently.
RValue* UncheckedCell(const RValue* args, CDS_Grid** owner) {
    // Get gives null without the report that DS_Lookup makes, which keeps this path silent.
    CDS_Grid* grid = DS_GridTable.Get(Value_GetArgInt32(args, 0));
    const int32_t x = Value_GetArgInt32(args, 1);
    const int32_t y = Value_GetArgInt32(args, 2);
    // Switching the checks off drops the messages, not the bounds test: Cell is still reached only
    // with a position that Contains accepts.
    if (!grid || !grid->Contains(x, y)) return nullptr;
    *owner = grid;
    return grid->Cell(x, y);
}

void ds_grid_get_unchecked(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CDS_Grid* grid = nullptr;
    if (const RValue* cell = UncheckedCell(args, &grid)) Value_Assign(&result, cell);
}

void ds_grid_set_unchecked(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CDS_Grid* grid = nullptr;
    if (RValue* cell = UncheckedCell(args, &grid)) grid->proxy.Store(cell, &args[3]);
}

// Makes no bounds test of its own, unlike GridSet: the position goes to CDS_Grid::OpAt as given,
// along with the handle. It is registered for adding and multiplying only, since setting one cell
// is GridSet's work.
template <int32_t action>
void OpAt(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CDS_Grid* grid = ArgGrid(args))
        grid->OpAt(Value_GetArgInt32(args, 0), action, Value_GetArgInt32(args, 1), Value_GetArgInt32(args, 2), &args[3]);
}

// Arguments 1 to 4 give the rectangle as integers, and the operand is passed by address from
// argument 5, so it reaches the grid with its own kind.
template <int32_t action>
void OpRegion(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CDS_Grid* grid = ArgGrid(args))
        grid->OpRegion(action, Value_GetArgInt32(args, 1), Value_GetArgInt32(args, 2), Value_GetArgInt32(args, 3),
                       Value_GetArgInt32(args, 4), &args[5]);
}

// The three disk numbers are read as reals, so a value such as 2.5 reaches OpDisk with its
// fraction. A disk takes one number fewer than a rectangle, which puts the operand at argument 4
// instead of 5.
template <int32_t action>
void OpDisk(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CDS_Grid* grid = ArgGrid(args))
        grid->OpDisk(action, Value_GetArgReal(args, 1), Value_GetArgReal(args, 2), Value_GetArgReal(args, 3), &args[4]);
}

template <int32_t action>
void OpGridRegion(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CDS_Grid* grid = ArgGrid(args);
    if (!grid) return;
    // The destination was looked up first, so a call with two bad handles gives one report. The
    // same handle may stand in both places, and then grid and source are one object inside
    // OpGridRegion.
    const CDS_Grid* source = DS_ArgStructure<CDS_Grid>(args, 1);
    if (!source) return;
    grid->OpGridRegion(action, source, Value_GetArgInt32(args, 2), Value_GetArgInt32(args, 3),
                       Value_GetArgInt32(args, 4), Value_GetArgInt32(args, 5), Value_GetArgInt32(args, 6),
                       Value_GetArgInt32(args, 7));
}

// Statistics over the rectangle of arguments 1 to 4 into the result.
template <void (CDS_Grid::*statistic)(RValue*, int32_t, int32_t, int32_t, int32_t) const>
void RectStatistic(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The statistic is a template argument, so each table entry gets its own function with the
    // plain builtin signature. A bad handle leaves the result untouched.
    if (const CDS_Grid* grid = ArgGrid(args))
        (grid->*statistic)(&result, Value_GetArgInt32(args, 1), Value_GetArgInt32(args, 2), Value_GetArgInt32(args, 3),
                           Value_GetArgInt32(args, 4));
}

// Statistics over the disk of arguments 1 to 3.
template <void (CDS_Grid::*statistic)(RValue*, double, double, double) const>
void DiskStatistic(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (const CDS_Grid* grid = ArgGrid(args))
        (grid->*statistic)(&result, Value_GetArgReal(args, 1), Value_GetArgReal(args, 2), Value_GetArgReal(args, 3));
}

// Like RectStatistic, with the value to look for passed by address from argument 5, unconverted,
// so that the search sees its kind.
template <void (CDS_Grid::*search)(RValue*, int32_t, int32_t, int32_t, int32_t, const RValue*) const>
void RectSearch(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (const CDS_Grid* grid = ArgGrid(args))
        (grid->*search)(&result, Value_GetArgInt32(args, 1), Value_GetArgInt32(args, 2), Value_GetArgInt32(args, 3),
                        Value_GetArgInt32(args, 4), &args[5]);
}

// The disk form of RectSearch: three reals instead of four integers, so the value sought is
// argument 4.
template <void (CDS_Grid::*search)(RValue*, double, double, double, const RValue*) const>
void DiskSearch(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (const CDS_Grid* grid = ArgGrid(args))
        (grid->*search)(&result, Value_GetArgReal(args, 1), Value_GetArgReal(args, 2), Value_GetArgReal(args, 3),
                        &args[4]);
}

void ds_grid_shuffle(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Uses the same random routine as ds_list_shuffle.
    if (CDS_Grid* grid = ArgGrid(args)) grid->Shuffle(Random_IntBelow);
}

void ds_grid_sort(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The flag becomes a sign for the direction: (grid, 2, false) calls SortColumn(2, -1), and
    // true passes 1.
    if (CDS_Grid* grid = ArgGrid(args)) grid->SortColumn(Value_GetArgInt32(args, 1), Value_GetArgBool(args, 2) ? 1 : -1);
}

// The function is read only when a third argument is passed; one that is no function is reported
// and nothing is marked.
void ds_grid_to_mp_grid(RValue&, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    const RValue* function = nullptr;
    if (argc > 2) {
        function = Value_GetArgMethod(args, 2, self, other);
        // Must stop here: passing the null on would look to the marker like a call without a
        // function, and it would mark the grid anyway.
        if (!function) return;
    }
    // Neither handle is looked up here; both go to the installed routine as plain numbers.
    if (DS_MarkMotionGrid) DS_MarkMotionGrid(Value_GetArgInt32(args, 0), Value_GetArgInt32(args, 1), function);
}

// The counts include the handle: ds_grid_set_region has 6, for the handle, four coordinates and
// the value. ds_grid_to_mp_grid has -1 because its function is optional. The entries "ds_grid_get"
// and "ds_grid_set" must stay, since DS_SetGridAccessChecks searches this table for the checking
// forms.
constexpr BuiltinFunctionRecord kGridBuiltins[] = {
    {"ds_grid_create", ds_grid_create, 2},
    {"ds_grid_destroy", DS_Destroy<CDS_Grid>, 1},
    {"ds_grid_copy", DS_Copy<CDS_Grid>, 2},
    {"ds_grid_resize", ds_grid_resize, 3},
    {"ds_grid_width", GridSize<&CDS_Grid::width>, 1},
    {"ds_grid_height", GridSize<&CDS_Grid::height>, 1},
    {"ds_grid_clear", ds_grid_clear, 2},
    {"ds_grid_set", GridSet<SetResult::None>, 4},
    {"ds_grid_set_pre", GridSet<SetResult::Value>, 4},
    {"ds_grid_set_post", GridSet<SetResult::Previous>, 4},
    {"ds_grid_add", OpAt<DS_GRID_ADD>, 4},
    {"ds_grid_multiply", OpAt<DS_GRID_MULTIPLY>, 4},
    {"ds_grid_set_region", OpRegion<DS_GRID_SET>, 6},
    {"ds_grid_add_region", OpRegion<DS_GRID_ADD>, 6},
    {"ds_grid_multiply_region", OpRegion<DS_GRID_MULTIPLY>, 6},
    {"ds_grid_set_disk", OpDisk<DS_GRID_SET>, 5},
    {"ds_grid_add_disk", OpDisk<DS_GRID_ADD>, 5},
    {"ds_grid_multiply_disk", OpDisk<DS_GRID_MULTIPLY>, 5},
    {"ds_grid_set_grid_region", OpGridRegion<DS_GRID_SET>, 8},
    {"ds_grid_add_grid_region", OpGridRegion<DS_GRID_ADD>, 8},
    {"ds_grid_multiply_grid_region", OpGridRegion<DS_GRID_MULTIPLY>, 8},
    {"ds_grid_get", ds_grid_get, 3},
    {"ds_grid_get_sum", RectStatistic<&CDS_Grid::GetSum>, 5},
    {"ds_grid_get_max", RectStatistic<&CDS_Grid::GetMax>, 5},
    {"ds_grid_get_min", RectStatistic<&CDS_Grid::GetMin>, 5},
    {"ds_grid_get_mean", RectStatistic<&CDS_Grid::GetMean>, 5},
    {"ds_grid_get_disk_sum", DiskStatistic<&CDS_Grid::GetDiskSum>, 4},
    {"ds_grid_get_disk_max", DiskStatistic<&CDS_Grid::GetDiskMax>, 4},
    {"ds_grid_get_disk_min", DiskStatistic<&CDS_Grid::GetDiskMin>, 4},
    {"ds_grid_get_disk_mean", DiskStatistic<&CDS_Grid::GetDiskMean>, 4},
    {"ds_grid_value_exists", RectSearch<&CDS_Grid::ValueExists>, 6},
    {"ds_grid_value_x", RectSearch<&CDS_Grid::ValueX>, 6},
    {"ds_grid_value_y", RectSearch<&CDS_Grid::ValueY>, 6},
    {"ds_grid_value_disk_exists", DiskSearch<&CDS_Grid::ValueDiskExists>, 5},
    {"ds_grid_value_disk_x", DiskSearch<&CDS_Grid::ValueDiskX>, 5},
    {"ds_grid_value_disk_y", DiskSearch<&CDS_Grid::ValueDiskY>, 5},
    {"ds_grid_shuffle", ds_grid_shuffle, 1},
    {"ds_grid_write", DS_Write<CDS_Grid>, 1},
    {"ds_grid_read", DS_Read<CDS_Grid, DS_LegacyInt>, 2},
    {"ds_grid_sort", ds_grid_sort, 3},
    {"ds_grid_to_mp_grid", ds_grid_to_mp_grid, -1},
};

}  // namespace

DS_MotionGridMarker DS_MarkMotionGrid = nullptr;
// A const at namespace scope is private to its source file by default; the extern declaration in
// DSBuiltins.h is what makes this one visible to the registration code.
const std::span<const BuiltinFunctionRecord> DS_GridBuiltins{kGridBuiltins};
// The name must match the entry in kGridBuiltins exactly, because it serves both to find the
// checking form and to replace the registered one. The argument counts of these two records match
// their checking forms as well.
const BuiltinFunctionRecord DS_GridGetUnchecked{"ds_grid_get", ds_grid_get_unchecked, 3};
const BuiltinFunctionRecord DS_GridSetUnchecked{"ds_grid_set", ds_grid_set_unchecked, 4};
