#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The surface_* builtins, registered with the graphics module.
extern const std::span<const BuiltinFunctionRecord> Surface_Builtins;
