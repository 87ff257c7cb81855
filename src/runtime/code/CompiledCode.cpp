/*
 * Defines the shared undefined and true values that compiled code reads by address.
 */
#include "runtime/code/CompiledCode.h"

#include "runtime/values/Value.h"

const RValue Value_UndefinedConst = {{0.0}, 0, VALUE_UNDEFINED};
const RValue Value_TrueConst = {{1.0}, 0, VALUE_BOOL};
