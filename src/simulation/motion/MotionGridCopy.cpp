#include "simulation/motion/MotionGrid.h"

#include "data/structures/CDSGrid.h"
#include "data/structures/DSHandleTables.h"
#include "runtime/code/ValueCall.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/ScopedValue.h"
#include "simulation/motion/Grid.h"

namespace {

CDS_Grid* DsGrid(int32_t handle) {
    int32_t count = 0;
    CDS_Grid** grids = DS_GetGridTable(&count);
    return handle >= 0 && handle < count ? grids[handle] : nullptr;
}

// A ds_grid of the grid's size has cells, since the grid has at least one.
bool SameSize(const CDS_Grid* ds, const CGrid* grid) {
    return ds->width == grid->Horizontal() && ds->height == grid->Vertical();
}

// The function called as a method without self or other on (value, x, y), its answer as a bool.
bool Answers(const RValue* function, const RValue* value, int32_t x, int32_t y) {
    RValue arguments[3] = {*value, {}, {}};
    Value_InitReal(&arguments[1], x);
    Value_InitReal(&arguments[2], y);
    ScopedValue answer;
    Value_CallMethod(nullptr, nullptr, answer.get(), function, 3, arguments);
    return Value_ToBool(answer.get());
}

}  // namespace

void MotionGrid_ToDSGrid(int32_t index, int32_t dsGrid) {
    const CGrid* grid = MotionGrid_Get(index);
    CDS_Grid* ds = DsGrid(dsGrid);
    if (!grid || !ds) {
        Error_ReportText("Invalid source or destination grid");
        return;
    }
    if (!SameSize(ds, grid)) {
        Error_ReportText("Error, grid sizes do not match (mp_grid_to_ds_grid) ");
        return;
    }
    for (int32_t y = 0; y < ds->height; ++y) {
        for (int32_t x = 0; x < ds->width; ++x) {
            RValue value;
            Value_InitReal(&value, grid->Get(x, y));
            DS_GridCellOp(ds->proxy, DS_GRID_SET, ds->Cell(x, y), &value);
        }
    }
}

void MotionGrid_FromDSGrid(int32_t dsGrid, int32_t index, const RValue* function) {
    CGrid* grid = MotionGrid_Get(index);
    const CDS_Grid* ds = DsGrid(dsGrid);
    if (!grid || !ds) {
        Error_ReportText("ds_grid_to_mp_grid :: Invalid source or destination grid");
        return;
    }
    if (!SameSize(ds, grid)) {
        Error_ReportText("ds_grid_to_mp_grid :: Error, grid sizes do not match");
        return;
    }
    const int32_t width = ds->width, height = ds->height;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Held apart: the script code run below may destroy the ds_grid and its values.
            ScopedValue value(ds->Cell(x, y));
            const bool blocked = function ? Answers(function, value.get(), x, y) : Value_ToReal(value.get()) != 0;
            // That code (the function, or a struct's valueOf) may also destroy or resize either
            // grid: nothing more is written then.
            grid = MotionGrid_Get(index);
            ds = DsGrid(dsGrid);
            if (!grid || !ds || ds->width != width || ds->height != height || !SameSize(ds, grid)) return;
            grid->Set(x, y, blocked ? kGridCellBlocked : kGridCellFree);
        }
    }
}
