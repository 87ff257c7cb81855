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

#include <cstdint>
#include <optional>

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

// One level deeper, inside the handler's event context, given back on every way out.
struct HandlerRun {
    HandlerRun(int32_t objectIndex, int32_t type, int32_t subtype) : context(objectIndex, type, subtype) {}
    DispatchLevel level;
    EventContextScope context;
};

// Runs the handler one level deeper, inside its event context. The caller holds the object
// records, so that the handler's object, and with it the handler, outlives an object_delete the
// handler calls. Inlined: every single event, and every instance a pass cannot run the short way,
// takes it.
__attribute__((always_inline)) inline void RunHandler(const EventHandler& handler, TVObjectBase* self, TVObjectBase* other,
                                                      int32_t type, int32_t subtype) {
    if (Event_DispatchDepth >= EVENT_DISPATCH_DEPTH_MAX) {
        DispatchLevel level;
        Error_Report("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
        return;
    }
    HandlerRun run(handler.event->objectIndex, type, subtype);
    if (handler.direct) {
        Code_RunEventFunction(handler.direct, handler.event->code, self, other);
    } else {
        handler.event->Execute(self, other);
    }
}

// Every object in the event's list, in list order. A handler may rebuild the lists
// (object_event_clear): the list is indexed afresh every time. It may delete the object being
// walked, whose record stays until the walk is over.
template <typename VisitObject>
void ForEachPassObject(int32_t type, int32_t subtype, VisitObject&& visitObject) {
    const std::vector<int32_t>& objects = Event_ObjectList(type, subtype).objects;
    // Most passes of a frame have no object to visit (alarms, keys, unused steps): they end here.
    // Without a hold on, nothing waits to be freed, so skipping the hold changes nothing.
    if (objects.empty()) return;
    ObjectDeleteHold hold;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (CObjectClass* object = Object_FindByIndex(objects[i])) visitObject(object);
    }
}

// The object's live instances made no later than passStart, in creation order.
template <typename Visit>
void ForEachPassInstanceOf(CObjectClass* object, int64_t passStart, Visit&& visit) {
    InstanceOrder_Walk<1>(object->ownInstances, object->ownOrder, [&](CInstance* instance) {
        if (!(instance->instanceFlags & INSTANCE_FLAGS_NOT_LIVE) && instance->createCounter <= passStart)
            visit(instance);
    });
}

// The live instances of every object in the event's list, made no later than passStart, in list
// order.
template <typename Visit>
void ForEachPassInstance(int32_t type, int32_t subtype, int64_t passStart, Visit&& visit) {
    ForEachPassObject(type, subtype, [&](CObjectClass* object) { ForEachPassInstanceOf(object, passStart, visit); });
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

// A pass's handler runs over one object's instances. They all run the same handler in the same
// context one level deeper, and nothing runs between them but the walk: the level and context are
// entered at the first run and left after the last, and each instance in between costs the checks
// that could end the short way and the call. Any change the short way cannot take (a room change,
// changed handlers, an instance of another object, a handler that is not a direct function, the
// depth limit) leaves the run and takes the full dispatch of that instance.
class PassRun {
public:
    PassRun(int32_t type, int32_t subtype) : type_(type), subtype_(subtype) {}

    void Visit(CInstance* instance) {
        if (instance->objectIndex == runObject_ && Object_HandlersVersion == runVersion_ &&
            NewRoom == NEW_ROOM_NONE && Run_Room) {
            Code_RunEventFunction(handler_.direct, handler_.event->code, instance, instance);
        } else {
            VisitChecked(instance);
        }
    }

private:
    // No object has this index: the short way is closed.
    static constexpr int32_t kNoRun = INT32_MIN;

    __attribute__((noinline)) void VisitChecked(CInstance* instance) {
        run_.reset();
        runObject_ = kNoRun;
        if (type_ == EVENT_CLEANUP || NewRoom != NEW_ROOM_NONE || !Run_Room) {
            Event_Perform(instance, instance, type_, subtype_);
            return;
        }
        if (instance->objectIndex != lookedUpObject_ || Object_HandlersVersion != lookedUpVersion_) {
            lookedUpObject_ = instance->objectIndex;
            lookedUpVersion_ = Object_HandlersVersion;
            handler_ = LookUpHandler(lookedUpObject_, type_, subtype_);
        }
        if (!handler_.event) return;
        if (!handler_.direct || Event_DispatchDepth >= EVENT_DISPATCH_DEPTH_MAX) {
            RunHandler(handler_, instance, instance, type_, subtype_);
            return;
        }
        run_.emplace(handler_.event->objectIndex, type_, subtype_);
        runObject_ = lookedUpObject_;
        runVersion_ = lookedUpVersion_;
        Code_RunEventFunction(handler_.direct, handler_.event->code, instance, instance);
    }

    int32_t runObject_ = kNoRun;
    uint32_t runVersion_ = 0;
    EventHandler handler_;
    int32_t lookedUpObject_ = -1;
    uint32_t lookedUpVersion_ = 0;
    const int32_t type_;
    const int32_t subtype_;
    std::optional<HandlerRun> run_;
};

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

bool UnhandledEvent::Scan() {
    const uint32_t version = Object_HandlersVersion;
    for (int32_t i = 0; i < ObjectCount; ++i) {
        const CObjectClass* object = Object_FindByIndex(i);
        if (object && object->FindEvent(type_, subtype_)) {
            someVersion_ = version;
            return false;
        }
    }
    noneVersion_ = version;
    return true;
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
    // change is pending nothing but the handler run is left of it: the handler is looked up and its
    // run entered once per run of an object's instances (PassRun), unless a handler changes the
    // handlers.
    const int64_t passStart = Instance_CreateCounter++;
    ForEachPassObject(type, subtype, [&](CObjectClass* object) {
        PassRun run(type, subtype);
        ForEachPassInstanceOf(object, passStart, [&](CInstance* instance) { run.Visit(instance); });
    });
}
