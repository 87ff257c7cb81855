#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The miscellaneous module's window-handle family, in registration order: the game window and the
// display device as pointers that scripts hand on to extensions.
extern const std::span<const BuiltinFunctionRecord> Misc_WindowHandleBuiltins;
