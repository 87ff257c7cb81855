#pragma once

struct RValue;
struct TVObjectBase;

// Shared bodies of builtins whose service this build lacks: they ignore their arguments and give a
// fixed result, so that scripts calling them run unchanged.

// The real -1.
void Builtin_StubMinusOne(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
