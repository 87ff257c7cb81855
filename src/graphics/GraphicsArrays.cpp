/*
 * Copies a C array into a new script array of reals; reals must hold at least count doubles.
 */
#include "graphics/GraphicsArrays.h"

#include "functions/BuiltinResults.h"
#include "runtime/values/Value.h"

void Graphics_ArrayFromReals(RValue& result, int32_t count, const double* reals) {
    RValue* items = Result_NewArray(result, count);
    for (int32_t i = 0; i < count; ++i) Value_SetReal(&items[i], reals[i]);
}
