#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The application-surface switches and the GUI size builtins, registered with the graphics module.
extern const std::span<const BuiltinFunctionRecord> Display_Builtins;
