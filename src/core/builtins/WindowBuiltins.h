#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The graphics module's display and window builtins: thin calls into the display device and the
// runner core's window, which own what they read and change.
extern const std::span<const BuiltinFunctionRecord> Graphics_DisplayBuiltins;
extern const std::span<const BuiltinFunctionRecord> Graphics_WindowBuiltins;
