#pragma once

#include "runtime/values/RefDynamicArrayOfRValue.h"

#include <cstdint>

// A new array of length elements, each real 0, with one reference (the caller's value) and no
// owner; null when the storage cannot be had.
RefDynamicArrayOfRValue* DS_NewArray(int32_t length);
