#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The `matrix_*` builtins: the device's view, projection and world matrices, matrix building and
// arithmetic on script arrays of 16 numbers, and the scripts' matrix stack.
extern const std::span<const BuiltinFunctionRecord> Matrix_Builtins;
