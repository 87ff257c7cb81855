#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The view_get_* and view_set_* builtins, registered with the graphics module: each reads or writes
// the matching view variable of the running room.
extern const std::span<const BuiltinFunctionRecord> View_Builtins;
