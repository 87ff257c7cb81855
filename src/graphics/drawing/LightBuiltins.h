#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The `draw_light_*` builtins and the lighting switch: each change goes to the script-side light
// table that game shaders receive and to the device-side lights of the built-in shaders.
extern const std::span<const BuiltinFunctionRecord> Light_Builtins;
