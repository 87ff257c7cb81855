/*
 * Gives a fixed -1 without reading any of the arguments.
 */
#include "functions/PlatformStubs.h"

#include "runtime/values/Value.h"

void Builtin_StubMinusOne(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Value_SetReal(&result, -1); }
