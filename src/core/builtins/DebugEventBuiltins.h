#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The miscellaneous module's debugging family that acts on the runner: show_debug_overlay and
// debug_event, in registration order.
extern const std::span<const BuiltinFunctionRecord> Misc_DebugEventBuiltins;
