#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The miscellaneous module's families over extension packages and native libraries, each in
// registration order: defining, calling and freeing functions of libraries in the game's folder,
// and the queries about the game's extension packages and their options.
extern const std::span<const BuiltinFunctionRecord> Misc_ExternalCallBuiltins;
extern const std::span<const BuiltinFunctionRecord> Misc_ExtensionBuiltins;
