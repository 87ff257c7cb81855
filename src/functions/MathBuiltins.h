#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The math module's builtins by family, each in registration order with its registered argument
// count.
extern const std::span<const BuiltinFunctionRecord> Math_StringBuiltins;
extern const std::span<const BuiltinFunctionRecord> Math_ArrayBuiltins;
extern const std::span<const BuiltinFunctionRecord> Math_ArrayCallbackBuiltins;
extern const std::span<const BuiltinFunctionRecord> Math_TypeBuiltins;
extern const std::span<const BuiltinFunctionRecord> Math_MethodBuiltins;
extern const std::span<const BuiltinFunctionRecord> Math_StringSearchBuiltins;

// array_get for compiled code: the element at index of an array value, or of the variable that a
// reference value points to, as a copy or as a reference to it. A value that is no array leaves the
// result undefined without a report; a bad index is reported.
void Math_ArrayGet(RValue& result, RValue* value, int32_t index, bool asReference);

// Registers every family of the math module: the random builtins, the numeric ones, the strings,
// the arrays, the type tests, and the methods and weak references.
void Function_Math_Init();
