#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The game module's builtins that plan motion: motion-planning grids and their route search, the
// straight-line and potential-field planners acting on the caller, and the start and end of the
// caller's path following.
extern const std::span<const BuiltinFunctionRecord> Game_MotionPlanningBuiltins;
