#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <cstdint>
#include <span>

struct TVObjectBase;

// The game module's builtins that ask which instances touch a point, a shape or the caller placed
// elsewhere, and how far instances are; and those that move the caller or set its motion.
extern const std::span<const BuiltinFunctionRecord> Game_CollisionBuiltins;
extern const std::span<const BuiltinFunctionRecord> Game_MovementBuiltins;

// position_meeting for compiled code: whether an instance of the target covers the point.
bool Instance_PositionMeeting(TVObjectBase* self, TVObjectBase* other, float x, float y, int32_t target);
