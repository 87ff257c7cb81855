#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <cstdint>
#include <span>

// The `ds_*` builtins of each family, in registration order, each with its registered argument
// count (-1: any number).
extern const std::span<const BuiltinFunctionRecord> DS_GeneralBuiltins;
extern const std::span<const BuiltinFunctionRecord> DS_StackBuiltins;
extern const std::span<const BuiltinFunctionRecord> DS_QueueBuiltins;
extern const std::span<const BuiltinFunctionRecord> DS_ListBuiltins;
extern const std::span<const BuiltinFunctionRecord> DS_MapBuiltins;
extern const std::span<const BuiltinFunctionRecord> DS_PriorityBuiltins;
extern const std::span<const BuiltinFunctionRecord> DS_GridBuiltins;

// The grid accessors without the handle check and the bounds line, which stand in for
// "ds_grid_get" and "ds_grid_set" while the run-time checks are off.
extern const BuiltinFunctionRecord DS_GridGetUnchecked;
extern const BuiltinFunctionRecord DS_GridSetUnchecked;

// Marks a motion-planning grid from a ds_grid for ds_grid_to_mp_grid: (ds_grid, motion-planning
// grid, function or null). The motion grids sit above this module, so the runner installs their
// routine before the builtins run; until then the builtin does nothing.
using DS_MotionGridMarker = void (*)(int32_t dsGrid, int32_t motionGrid, const RValue* function);
extern DS_MotionGridMarker DS_MarkMotionGrid;

// Registers every family, general first and grids last.
void DS_RegisterFunctions();

// Puts the checking (on) or the non-checking (off) "ds_grid_get" and "ds_grid_set" in the builtin
// table; the runner calls it whenever the run-time checks are switched.
void DS_SetGridAccessChecks(bool checksOn);
