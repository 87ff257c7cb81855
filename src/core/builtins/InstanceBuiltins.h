#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <cstdint>
#include <span>

struct RValue;
struct TVObjectBase;

// The game module's builtins that create, copy, change, destroy, count and find instances of the
// running room, in registration order.
extern const std::span<const BuiltinFunctionRecord> Game_InstanceBuiltins;

// Destroys every instance that the target names and that is neither destroyed nor deactivated:
// with runEvent its Destroy and CleanUp events run, without it only CleanUp. Unless immediate, a
// managed instance under the runner's rollback handling is only marked pending destroy.
void Command_InstanceDestroy(TVObjectBase* self, TVObjectBase* other, int32_t target, bool runEvent,
                             bool immediate = false);

// Entry points that compiled code calls directly.
// instance_destroy: optional target (default self), optional run-the-Destroy-event flag (default true).
void Instance_Destroy(TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
// Self (-1) and other (-2) count when present and live; any other target gives its instance count.
int Instance_Exists(TVObjectBase* self, TVObjectBase* other, int32_t target);
