#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The draw-state, shape, primitive and draw-query builtins, and the colour builtins.
extern const std::span<const BuiltinFunctionRecord> Draw_Builtins;
extern const std::span<const BuiltinFunctionRecord> Colour_Builtins;
