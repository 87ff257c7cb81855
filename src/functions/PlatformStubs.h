#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

struct RValue;
struct TVObjectBase;

// Shared bodies of builtins whose service this build lacks: they ignore their arguments and give a
// fixed result, so that scripts calling them run unchanged.

// The real -1.
void Builtin_StubMinusOne(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
// The real 0, and a line on the runner console at each call.
void Builtin_StubWindows8(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
void Builtin_StubUWP(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);

// The names of other platforms and online services, each bound to the stub of its fixed result, in
// registration order; the platform registrar adds them after its own builtins.
extern const std::span<const BuiltinFunctionRecord> Platform_ServiceStubs;

// Registers the Windows 8 and UWP names; called right after the platform registrar.
void Platform_RegisterWindowsStubs();
