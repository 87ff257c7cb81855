/*
 * Lets scripts run events by hand, read and write alarm counters, and read and set the game speed.
 * The event calls end in Event_Perform, PerformEvent or Async_PostMapEvent. event_inherited takes
 * its object, type and number from the shared Event_Context, so it depends on what the running
 * event has left there. Alarms act on self alone, and the speed calls work on the global
 * GameSpeedClock.
 */
#include "core/builtins/EventBuiltins.h"

#include "core/objects/EventDispatch.h"
#include "core/objects/ObjectClass.h"
#include "core/objects/ObjectTable.h"
#include "network/AsyncRequest.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/EventContext.h"
#include "runtime/instances/Instance.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Value.h"
#include "simulation/FrameClock.h"

#include <climits>

namespace {

constexpr int32_t kOtherEvent = 7;
// User event n is Other event 10 + n.
constexpr int32_t kFirstUserEvent = 10;
constexpr int32_t kAlarmCount = 12;

// Self (or other) as an instance; null for a plain struct, which gets no events and whose alarms
// read -1 and never change.
CInstance* SelfInstance(TVObjectBase* self) {
    return self && TVObjectBase::IsInstance(self) ? static_cast<CInstance*>(self) : nullptr;
}

void EventInherited(RValue&, TVObjectBase* self, TVObjectBase* other, int, RValue*) { Event_Inherited(self, other); }

void EventPerform(RValue&, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    Event_Perform(SelfInstance(self), SelfInstance(other), Value_GetArgInt32(args, 0), Value_GetArgInt32(args, 1));
}

void EventPerformObject(RValue&, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    // The first argument is an object index, passed in the place where Event_Inherited puts the
    // parent's; type and number follow. Self and other go on as they are, without SelfInstance.
    PerformEvent(self, other, Value_GetArgInt32(args, 0), Value_GetArgInt32(args, 1), Value_GetArgInt32(args, 2));
}

void EventUser(RValue&, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    Event_User(self, other, Value_GetArgInt32(args, 0));
}

void EventPerformAsync(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The arguments change places: event_perform_async(a, b) calls Async_PostMapEvent(b, a).
    Async_PostMapEvent(Value_GetArgInt32(args, 1), Value_GetArgInt32(args, 0));
}

void AlarmGet(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    const int32_t index = Value_GetArgInt32(args, 0);
    const CInstance* instance = SelfInstance(self);
    // Valid indexes run from 0 to 11; 12 or a negative one answers -1 without touching the array.
    // alarm_set can store -1 as well, so the answer alone doesn't tell the two cases apart.
    Value_SetReal(&result, instance && index >= 0 && index < kAlarmCount ? instance->alarm[index] : -1);
}

void AlarmSet(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    const int32_t index = Value_GetArgInt32(args, 0);
    const int32_t value = Value_GetArgInt32(args, 1);
    CInstance* instance = SelfInstance(self);
    if (instance && index >= 0 && index < kAlarmCount) instance->alarm[index] = value;
}

// Frames per second for type 0, else microseconds per frame; 0 while the rate is measured.
void GameGetSpeed(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t type = Value_GetArgInt32(args, 0);
    double speed = 0;
    // The guard keeps the division away from zero. At 60 frames per second, a nonzero type gives
    // 1000000 / 60, about 16667 microseconds.
    if (GameSpeedClock.fps > 0) speed = type == 0 ? GameSpeedClock.GetFPS() : 1000000.0 / GameSpeedClock.GetFPS();
    Value_SetReal(&result, speed);
}

void GameSetSpeed(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const double value = Value_GetArgReal(args, 0);
    const int32_t type = Value_GetArgInt32(args, 1);
    if (value < 0) {
        Error_ReportText("game_set_speed() - game time can't run backwards");
        return;
    }
    // Zero is taken before the units are looked at, because type 1 would divide by it. A value of
    // 20000 with type 1 sets 50 frames per second; a positive value with a type other than 0 or 1
    // changes nothing.
    if (value == 0) {
        GameSpeedClock.SetFPS(0);
    } else if (type == 0) {
        GameSpeedClock.SetFPS(value);
    } else if (type == 1) {
        GameSpeedClock.SetFPS(1000000.0 / value);
    }
}

constexpr BuiltinFunctionRecord kEventBuiltins[] = {
    {"event_inherited", EventInherited, 0},
    {"event_perform", EventPerform, 2},
    {"event_perform_object", EventPerformObject, 3},
    {"event_user", EventUser, 1},
    {"event_perform_async", EventPerformAsync, 2},
};

constexpr BuiltinFunctionRecord kAlarmBuiltins[] = {
    {"alarm_get", AlarmGet, 1},
    {"alarm_set", AlarmSet, 2},
};

constexpr BuiltinFunctionRecord kGameSpeedBuiltins[] = {
    {"game_get_speed", GameGetSpeed, 2},
    {"game_set_speed", GameSetSpeed, 2},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Misc_EventBuiltins{kEventBuiltins};
const std::span<const BuiltinFunctionRecord> Misc_AlarmBuiltins{kAlarmBuiltins};
const std::span<const BuiltinFunctionRecord> Misc_GameSpeedBuiltins{kGameSpeedBuiltins};

// The event object is the object that defines the running handler, so each call in a chain of
// inherited calls climbs one level further up the parents.
void Event_Inherited(TVObjectBase* self, TVObjectBase* other) {
    if (!Object_Exists(Event_Context.objectIndex)) {
        Error_ReportText("Attempt to dispatch event on non-instance object");
        return;
    }
    const CObjectClass* object = Object_FindByIndex(Event_Context.objectIndex);
    // Type and number stay those of the running event and only the object changes: if the context
    // holds object 5, whose parent is 3, the same event is performed for object 3.
    PerformEvent(self, other, object->parentIndex, Event_Context.type, Event_Context.number);
}

// User event 3 becomes event 13. The bound is tested by subtraction because the sum itself could
// overflow: n = 2147483637 still gives exactly 2147483647, and one more would not fit.
void Event_User(TVObjectBase* self, TVObjectBase* other, int32_t n) {
    // A subtype past the int32 range names no event.
    if (n > INT32_MAX - kFirstUserEvent) return;
    Event_Perform(SelfInstance(self), SelfInstance(other), kOtherEvent, kFirstUserEvent + n);
}
