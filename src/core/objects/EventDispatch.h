#pragma once

#include <cstdint>

class CInstance;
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
// PerformEvent with the instance's own object; nothing for null.
void Event_Perform(CInstance* instance, CInstance* other, int32_t type, int32_t subtype);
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
