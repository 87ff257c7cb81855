#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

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

// Registers every family, general first and grids last.
void DS_RegisterFunctions();

// Puts the checking (on) or the non-checking (off) "ds_grid_get" and "ds_grid_set" in the builtin
// table; the runner calls it whenever the run-time checks are switched.
void DS_SetGridAccessChecks(bool checksOn);
