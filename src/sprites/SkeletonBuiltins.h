#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The skeleton_* and draw_skeleton* builtins, which the graphics module registers: animations,
// skins, slots, bones and bounds of the calling instance's skeleton, the lists of a skeleton
// sprite's data, and explicit skeleton draws.
extern const std::span<const BuiltinFunctionRecord> Skeleton_Builtins;
