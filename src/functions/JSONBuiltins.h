#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// "json_encode", "json_decode", "json_stringify" and "json_parse", in registration order with their
// argument counts; the file module registers them.
extern const std::span<const BuiltinFunctionRecord> JSON_Builtins;
