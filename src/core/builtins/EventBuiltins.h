#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

struct TVObjectBase;

// The miscellaneous module's families that act on the running game: running events by hand,
// the alarm counters and the game speed, each in registration order.
extern const std::span<const BuiltinFunctionRecord> Misc_EventBuiltins;
extern const std::span<const BuiltinFunctionRecord> Misc_AlarmBuiltins;
extern const std::span<const BuiltinFunctionRecord> Misc_GameSpeedBuiltins;

// event_inherited and event_user for compiled code.
void Event_Inherited(TVObjectBase* self, TVObjectBase* other);
void Event_User(TVObjectBase* self, TVObjectBase* other, int32_t n);
