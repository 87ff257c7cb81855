#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The camera_* builtins, registered with the graphics module.
extern const std::span<const BuiltinFunctionRecord> Camera_Builtins;
