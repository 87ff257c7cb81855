#pragma once

#include <cstdint>

struct RValue;

// Array results shared by the graphics builtins.

// Makes result a new array of the n numbers.
void Graphics_ArrayFromReals(RValue& result, int32_t count, const double* reals);
