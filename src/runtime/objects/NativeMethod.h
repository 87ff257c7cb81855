#pragma once

#include "runtime/code/CompiledCode.h"

#include <cstdint>

class CScriptRef;

// A method object around a native builtin-style function: class "Function", extensible, over the
// shared method prototype, with the standard property hooks and a "length" member giving its
// declared argument count. A constructible one builds a new plain struct when used with new.
CScriptRef* Method_CreateNative(BuiltinFunction function, int32_t length, bool constructible);
