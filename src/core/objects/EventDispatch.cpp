#include "core/objects/EventDispatch.h"

#include "core/objects/Event.h"
#include "core/objects/EventLists.h"
#include "core/objects/ObjectClass.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/code/Code.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/EventContext.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/NewRoom.h"

int32_t Event_DispatchDepth = 0;
EventHandlerLookup Event_LastLookup;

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

__attribute__((noinline)) EventHandler LookUpHandler(int32_t objectIndex, int32_t type, int32_t subtype) {
    const CObjectClass* object = Object_FindByIndex(objectIndex);
    CEvent* event = object ? object->FindEvent(type, subtype) : nullptr;
    const EventHandler handler = {event, event ? event->DirectFunction() : nullptr};
    Event_LastLookup = {objectIndex, type, subtype, Object_HandlersVersion, handler};
    return handler;
}

inline EventHandler FindHandler(int32_t objectIndex, int32_t type, int32_t subtype) {
    const EventHandlerLookup& last = Event_LastLookup;
    if (last.objectIndex == objectIndex && last.type == type && last.subtype == subtype &&
        last.version == Object_HandlersVersion) {
        return last.handler;
    }
    return LookUpHandler(objectIndex, type, subtype);
}

// Runs the handler one level deeper, inside its event context. The caller holds the object
// records, so that the handler's object, and with it the handler, outlives an object_delete the
// handler calls. Inlined: a pass runs it once per instance.
__attribute__((always_inline)) inline void RunHandler(const EventHandler& handler, TVObjectBase* self, TVObjectBase* other,
                                                      int32_t type, int32_t subtype) {
    DispatchLevel level;
    if (Event_DispatchDepth > EVENT_DISPATCH_DEPTH_MAX) {
        Error_Report("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
        return;
    }
    EventContextScope context(handler.event->objectIndex, type, subtype);
    if (handler.direct) {
        Code_RunEventFunction(handler.direct, self, other);
    } else {
        handler.event->Execute(self, other);
    }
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

// Out of line and cold: the checks before a handler runs then need no stack frame of their own.
__attribute__((noinline, cold)) void ReportNotAnInstance() {
    Error_Report("Attempt to dispatch event on non-instance object");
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
    const EventHandler handler = FindHandler(objectIndex, type, subtype);
    if (!handler.event) return;
    ObjectDeleteHold hold;
    RunHandler(handler, self, other, type, subtype);
}

void PerformEvent(TVObjectBase* self, TVObjectBase* other, int32_t objectIndex, int32_t type, int32_t subtype) {
    if (!(self && TVObjectBase::IsInstance(self))) ReportNotAnInstance();
    if (!Run_Room) return;
    if (type == EVENT_CLEANUP) {
        if (Error_Happened) return;
    } else if (NewRoom != NEW_ROOM_NONE && !RunsWhileLeaving(self, type)) {
        return;
    }
    Event_PerformObject(self, other, objectIndex, type, subtype);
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
    // change is pending nothing but the handler run is left of it, and the handler is looked up
    // once per object unless a handler changes the handlers.
    const bool cleanUp = type == EVENT_CLEANUP;
    int32_t lastObject = -1;
    uint32_t lastVersion = 0;
    EventHandler handler;
    ForEachPassInstance(type, subtype, Instance_CreateCounter++, [&](CInstance* instance) {
        if (cleanUp || NewRoom != NEW_ROOM_NONE || !Run_Room) {
            Event_Perform(instance, instance, type, subtype);
            return;
        }
        if (instance->objectIndex != lastObject || Object_HandlersVersion != lastVersion) {
            lastObject = instance->objectIndex;
            lastVersion = Object_HandlersVersion;
            handler = LookUpHandler(lastObject, type, subtype);
        }
        if (handler.event) RunHandler(handler, instance, instance, type, subtype);
    });
}
