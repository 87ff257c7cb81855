#pragma once

#include "runtime/BuiltinFunctionTable.h"

#include <span>

// The math module's builtins by family, each in registration order with its registered argument
// count.
extern const std::span<const BuiltinFunctionRecord> Math_StringBuiltins;
extern const std::span<const BuiltinFunctionRecord> Math_TypeBuiltins;
extern const std::span<const BuiltinFunctionRecord> Math_StringSearchBuiltins;

// Registers every family of the math module: the random builtins, the numeric ones, the strings
// and the type tests.
void Function_Math_Init();
