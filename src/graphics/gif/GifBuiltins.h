#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The miscellaneous module's GIF recording family, in registration order.
extern const std::span<const BuiltinFunctionRecord> Misc_GifBuiltins;
