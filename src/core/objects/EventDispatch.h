#pragma once

#include "core/objects/ObjectTable.h"
#include "runtime/code/CompiledCode.h"
#include "runtime/instances/Instance.h"

#include <cstdint>

class CEvent;
struct TVObjectBase;

// How deep PerformEvent and Event_PerformObject calls are nested right now.
extern int32_t Event_DispatchDepth;
// Nesting beyond this is refused: a handler that dispatches its own event forever.
inline constexpr int32_t EVENT_DISPATCH_DEPTH_MAX = 32;

// Runs the handler that the object has for (type, subtype), own or inherited, with self and
// other, inside its event context. Nothing without a room; while a room change is pending only
// persistent instances (or any instance of a persistent room) still get creation, destruction,
// alarm and other events; CleanUp is skipped after an error.
void PerformEvent(TVObjectBase* self, TVObjectBase* other, int32_t objectIndex, int32_t type, int32_t subtype);

// An object's handler for one event, with the compiled function to call in its place when running
// it takes nothing but self and other.
struct EventHandler {
    CEvent* event = nullptr;
    EventFunction direct = nullptr;
};

// The last handler looked up, which the dispatch alone writes: a pass asks for the same object's
// handler once per instance. It holds while the object's handlers and the object table stay as
// they were (Object_HandlersVersion).
struct EventHandlerLookup {
    int32_t objectIndex = -1;
    int32_t type = -1;
    int32_t subtype = -1;
    uint32_t version = 0;
    EventHandler handler;
};
extern EventHandlerLookup Event_LastLookup;

// Whether the last lookup already says the object has no handler for the event.
inline bool Event_KnownWithoutHandler(int32_t objectIndex, int32_t type, int32_t subtype) {
    const EventHandlerLookup& last = Event_LastLookup;
    return !last.handler.event && last.objectIndex == objectIndex && last.type == type && last.subtype == subtype &&
           last.version == Object_HandlersVersion;
}

// PerformEvent with the instance's own object; nothing for null. Most calls find no handler (every
// instance's animation end, each step): PerformEvent's checks have no effect on an instance without
// one, so the cached lookup alone answers them, without a call.
inline void Event_Perform(CInstance* instance, CInstance* other, int32_t type, int32_t subtype) {
    if (!instance || Event_KnownWithoutHandler(instance->objectIndex, type, subtype)) return;
    PerformEvent(instance, other, instance->objectIndex, type, subtype);
}

// Whether no object, own or inherited, has a handler for one event. The image advance asks it for
// Animation End of every instance at every step, and most games handle that in no object or in a
// few: the answer is kept until the handlers change (Object_HandlersVersion).
class UnhandledEvent {
public:
    constexpr UnhandledEvent(int32_t type, int32_t subtype) : type_(type), subtype_(subtype) {}

    // The answer when it is already known that no object handles it; false says nothing.
    bool KnownUnhandled() const { return noneVersion_ == Object_HandlersVersion; }
    bool NoObjectHandles() {
        if (KnownUnhandled()) return true;
        if (someVersion_ == Object_HandlersVersion) return false;
        return Scan();
    }

private:
    bool Scan();

    // The versions under which no object and some object had a handler; wider than any version
    // so that neither holds before the first scan.
    uint64_t noneVersion_ = UINT64_MAX;
    uint64_t someVersion_ = UINT64_MAX;
    int32_t type_;
    int32_t subtype_;
};

// The event on every live instance of the room's active list, each its own other; nothing while a
// room change is pending.
void Event_PerformAll(int32_t type, int32_t subtype);
// Only the handler run of PerformEvent, without its checks: asynchronous results reach their
// handlers even while a room change is pending.
void Event_PerformObject(TVObjectBase* self, TVObjectBase* other, int32_t objectIndex, int32_t type, int32_t subtype);
// One dispatch pass of the event: every live instance of every object that handles it, by
// ascending object index and within an object in creation order; instances made during the pass
// wait for the next one.
void Event_DispatchPass(int32_t type, int32_t subtype);

using EventPassVisitor = void (*)(CInstance* instance, void* context);
// The walk of a dispatch pass: visits, in that order, the live instances of every object that
// handles (type, subtype) and that were made no later than passStart. A visit may change the
// lists (a handler may destroy instances or rebuild the event lists).
void Event_ForEachPassInstance(int32_t type, int32_t subtype, int64_t passStart, EventPassVisitor visit, void* context);
