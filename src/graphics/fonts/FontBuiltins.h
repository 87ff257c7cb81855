#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The font_* builtins of the graphics module (glyph positions, texture, information, SDF switches).
extern const std::span<const BuiltinFunctionRecord> Font_Builtins;
