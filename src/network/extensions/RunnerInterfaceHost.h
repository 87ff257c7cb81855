#pragma once

// The runner's view of the table it hands extension libraries: the same layout, with the
// runtime's own value type.

#include "runtime/values/Value.h"

#define RUNNER_INTERFACE_HOST
#include "RunnerInterface.h"
#undef RUNNER_INTERFACE_HOST

static_assert(sizeof(RValue) == 16 && offsetof(RValue, flags) == 8 && offsetof(RValue, kind) == 12,
              "libraries build values in the runtime's layout");
