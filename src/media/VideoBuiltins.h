#pragma once

#include <span>

#include "runtime/code/BuiltinFunctionTable.h"

// The video_* builtins, in their registration order; the platform registrar adds them.
extern const std::span<const BuiltinFunctionRecord> Video_Builtins;

// Forgets the draw surface and buffer (they go with the graphics and buffer tables at shutdown).
void Video_ForgetDrawState();
