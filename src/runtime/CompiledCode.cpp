/*
 * Defines shared constant values, with true stored as the real 1.0.
 */
#include "runtime/CompiledCode.h"

#include "runtime/Value.h"

const RValue Value_UndefinedConst = {{0.0}, 0, VALUE_UNDEFINED};
const RValue Value_TrueConst = {{1.0}, 0, VALUE_BOOL};
