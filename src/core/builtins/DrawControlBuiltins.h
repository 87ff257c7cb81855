#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The graphics module's builtins that act on the running game: whether instances' draw events run,
// and drawing a path.
extern const std::span<const BuiltinFunctionRecord> Graphics_DrawControlBuiltins;
