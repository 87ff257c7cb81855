#pragma once

#include <cstdint>

// The functions of the loaded extension packages, which compiled code calls by id 500000 + index.
// No package is loaded yet, so there are none.

// Index of the extension function with that name in the loaded packages, in package order; -1 when
// none has it.
int32_t Extension_FindFunction(const char* name);
