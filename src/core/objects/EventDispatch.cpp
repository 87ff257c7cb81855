#include "core/objects/EventDispatch.h"

#include "core/objects/Event.h"
#include "core/objects/EventLists.h"
#include "core/objects/ObjectClass.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/EventContext.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/NewRoom.h"

int32_t Event_DispatchDepth = 0;

namespace {

// The event types that still run while a room change is pending: Create, Destroy, Alarm, Other
// and PreCreate.
constexpr uint32_t kTypesWhileLeaving = 0x4087;

// Counts one level of nesting and gives it back on every way out, exceptions included.
class DispatchLevel {
public:
    DispatchLevel() { ++Event_DispatchDepth; }
    ~DispatchLevel() { --Event_DispatchDepth; }
    DispatchLevel(const DispatchLevel&) = delete;
    DispatchLevel& operator=(const DispatchLevel&) = delete;
};

// The last handler looked up: a pass asks for the same object's handler once per instance. It is
// taken again whenever an object's handlers or the object table have changed since.
struct HandlerLookup {
    int32_t objectIndex = -1;
    int32_t type = -1;
    int32_t subtype = -1;
    uint32_t version = 0;
    CEvent* event = nullptr;
};
HandlerLookup s_lastLookup;

__attribute__((noinline)) CEvent* LookUpHandler(int32_t objectIndex, int32_t type, int32_t subtype) {
    const CObjectClass* object = Object_FindByIndex(objectIndex);
    CEvent* event = object ? object->FindEvent(type, subtype) : nullptr;
    s_lastLookup = {objectIndex, type, subtype, Object_HandlersVersion, event};
    return event;
}

// Whether the last lookup already says the object has no handler for the event.
inline bool KnownWithoutHandler(int32_t objectIndex, int32_t type, int32_t subtype) {
    const HandlerLookup& last = s_lastLookup;
    return !last.event && last.objectIndex == objectIndex && last.type == type && last.subtype == subtype &&
           last.version == Object_HandlersVersion;
}

inline CEvent* FindHandler(int32_t objectIndex, int32_t type, int32_t subtype) {
    const HandlerLookup& last = s_lastLookup;
    if (last.objectIndex == objectIndex && last.type == type && last.subtype == subtype &&
        last.version == Object_HandlersVersion) {
        return last.event;
    }
    return LookUpHandler(objectIndex, type, subtype);
}

// Runs the handler one level deeper, inside its event context. The caller holds the object
// records, so that the handler's object, and with it the handler, outlives an object_delete the
// handler calls. Inlined: a pass runs it once per instance.
__attribute__((always_inline)) inline void RunHandler(CEvent* event, TVObjectBase* self, TVObjectBase* other, int32_t type, int32_t subtype) {
    DispatchLevel level;
    if (Event_DispatchDepth > EVENT_DISPATCH_DEPTH_MAX) {
        Error_Report("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
        return;
    }
    EventContextScope context(event->objectIndex, type, subtype);
    event->Execute(self, other);
}

// The live instances of every object in the event's list, made no later than passStart, in list
// order. A handler may rebuild the lists (object_event_clear): the list is indexed afresh every
// time. It may delete the object being walked, whose record stays until the walk is over.
template <typename Visit>
void ForEachPassInstance(int32_t type, int32_t subtype, int64_t passStart, Visit&& visit) {
    ObjectDeleteHold hold;
    const std::vector<int32_t>& objects = Event_ObjectList(type, subtype).objects;
    for (size_t i = 0; i < objects.size(); ++i) {
        CObjectClass* object = Object_FindByIndex(objects[i]);
        if (!object) continue;
        InstanceOrder_Walk<1>(object->ownInstances, object->ownOrder, [&](CInstance* instance) {
            if (!(instance->instanceFlags & INSTANCE_FLAGS_NOT_LIVE) && instance->createCounter <= passStart)
                visit(instance);
        });
    }
}

bool RunsWhileLeaving(const TVObjectBase* self, int32_t type) {
    const bool persistent =
        (self && TVObjectBase::IsInstance(self) &&
         (static_cast<const CInstance*>(self)->instanceFlags & INSTANCE_FLAG_PERSISTENT)) ||
        Run_Room->persistent;
    return persistent && uint32_t(type) < 32 && ((kTypesWhileLeaving >> type) & 1);
}

}  // namespace

void Event_PerformObject(TVObjectBase* self, TVObjectBase* other, int32_t objectIndex, int32_t type, int32_t subtype) {
    CEvent* event = FindHandler(objectIndex, type, subtype);
    if (!event) return;
    ObjectDeleteHold hold;
    RunHandler(event, self, other, type, subtype);
}

// Kept out of line: Event_Perform's call, which mostly finds no handler, stays a few instructions.
__attribute__((noinline)) void PerformEvent(TVObjectBase* self, TVObjectBase* other, int32_t objectIndex, int32_t type,
                                            int32_t subtype) {
    if (!(self && TVObjectBase::IsInstance(self))) Error_Report("Attempt to dispatch event on non-instance object");
    if (!Run_Room) return;
    if (type == EVENT_CLEANUP) {
        if (Error_Happened) return;
    } else if (NewRoom != NEW_ROOM_NONE && !RunsWhileLeaving(self, type)) {
        return;
    }
    Event_PerformObject(self, other, objectIndex, type, subtype);
}

void Event_Perform(CInstance* instance, CInstance* other, int32_t type, int32_t subtype) {
    // Most calls find no handler (every instance's animation end, each step): PerformEvent's checks
    // have no effect on an instance without one, so the cached lookup alone answers them.
    if (!instance || KnownWithoutHandler(instance->objectIndex, type, subtype)) return;
    PerformEvent(instance, other, instance->objectIndex, type, subtype);
}

void Event_PerformAll(int32_t type, int32_t subtype) {
    if (NewRoom != NEW_ROOM_NONE || !Run_Room) return;
    Run_Room->ForEachActive<1>([&](CInstance* instance) {
        if (!(instance->instanceFlags & INSTANCE_FLAGS_NOT_LIVE))
            PerformEvent(instance, instance, instance->objectIndex, type, subtype);
    });
}

void Event_ForEachPassInstance(int32_t type, int32_t subtype, int64_t passStart, EventPassVisitor visit, void* context) {
    ForEachPassInstance(type, subtype, passStart, [&](CInstance* instance) { visit(instance, context); });
}

void Event_DispatchPass(int32_t type, int32_t subtype) {
    // PerformEvent for each instance; the walk's hold keeps the handlers' objects. While no room
    // change is pending nothing but the handler lookup is left of it.
    const bool cleanUp = type == EVENT_CLEANUP;
    ForEachPassInstance(type, subtype, Instance_CreateCounter++, [&](CInstance* instance) {
        if (cleanUp || NewRoom != NEW_ROOM_NONE || !Run_Room) {
            Event_Perform(instance, instance, type, subtype);
        } else if (CEvent* event = FindHandler(instance->objectIndex, type, subtype)) {
            RunHandler(event, instance, instance, type, subtype);
        }
    });
}
