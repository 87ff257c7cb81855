#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The draw_text* and string_width/string_height builtins of the graphics module.
extern const std::span<const BuiltinFunctionRecord> Text_Builtins;
