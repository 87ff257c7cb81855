#pragma once

#include <cstdint>

struct RValue;
struct TVObjectBase;

// How the runner and the game's compiled code call each other. Self and other are instances or
// structs: a method bound to a struct runs with that struct as self, so nothing that receives them
// may take them for instances without looking at their object kind.

// A builtin function. It borrows its arguments (one contiguous array it must not release) and
// writes nothing but `result`.
using BuiltinFunction = void (*)(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);

// A compiled script function, and the top-level code of a script asset (which the runner calls with
// no arguments). Returns `result`.
using ScriptFunction = RValue* (*)(TVObjectBase* self, TVObjectBase* other, RValue* result, int argc, RValue** args);

// An object event handler or a room's creation code.
using EventFunction = void (*)(TVObjectBase* self, TVObjectBase* other);

// Any of the compiled entry points, as the link table stores them; cast back to the entry's own
// type before calling.
using CodeFunction = void (*)();

// One integer space names every callable: builtins from 0, scripts and extension functions above.
inline constexpr int32_t CALLABLE_SCRIPT_BASE = 100000;
inline constexpr int32_t CALLABLE_EXTENSION_BASE = 500000;

// Constants that compiled code reads by address. Never released, never written.
extern const RValue Value_UndefinedConst;
extern const RValue Value_TrueConst;

// Argument i of a compiled script function: what the caller passed, else undefined.
inline const RValue* Code_GetArgument(int i, int argc, RValue** args) {
    return i < argc ? args[i] : &Value_UndefinedConst;
}
