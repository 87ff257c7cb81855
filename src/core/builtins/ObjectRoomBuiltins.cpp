/*
 * Lets scripts query and change object classes and the rooms of the room table. Argument 0 names
 * the object or room by index, and a lookup that finds nothing makes most setters do nothing and
 * most getters give 0 or -1. Field and flag access is written once as templates over a member
 * pointer or a flag mask. Changing a parent is the delicate part, since the object's inherited
 * handlers must be taken out and copied in again around it. Two tables publish the functions, one
 * of them for the builtins that work on a room's views.
 */
#include "core/builtins/ResourceBuiltins.h"

#include "core/objects/EventLists.h"
#include "core/objects/ObjectClass.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTable.h"
#include "data/structures/DSArray.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/Code.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/Value.h"

namespace {

// Object indices at or above this name no object a parent pointer may hold.
constexpr int32_t kParentPointerLimit = 1000000;

// Null when the index names no object, so each user tests the pointer before reading it.
CObjectClass* ArgObject(const RValue* args) { return Object_FindByIndex(Value_GetArgInt32(args, 0)); }
// Null when there is no such room; ArgView accepts that null and passes it on as a null view.
CRoom* ArgRoom(const RValue* args) { return Room_Get(Value_GetArgInt32(args, 0)); }

// A room's view by the index of argument 1: only 0 to 7 name one.
RoomView* ArgView(CRoom* room, const RValue* args) {
    // The unsigned cast lets one comparison refuse both ends: -1 becomes 4294967295, which is not
    // below the view count.
    const uint32_t view = uint32_t(Value_GetArgInt32(args, 1));
    return room && view < ROOM_VIEW_COUNT ? &room->views[view] : nullptr;
}

void SetTruth(RValue& result, bool truth) { Value_SetReal(&result, truth ? 1 : 0); }

// Objects.
void ObjectExists(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    SetTruth(result, ArgObject(args) != nullptr);
}

void ObjectGetName(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The index goes straight to the name lookup, so the text for an unknown object is decided
    // there.
    Value_SetString(&result, Object_GetName(Value_GetArgInt32(args, 0)));
}

// One body for sprite, mask and parent. The result -1 for a missing object is also what
// ObjectSetParent stores for no parent, so object_get_parent alone cannot tell the two apart.
template <int32_t CObjectClass::*kField>
void ObjectGetIndex(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CObjectClass* object = ArgObject(args);
    Value_SetReal(&result, object ? object->*kField : -1);
}

// Fit only for fields that nothing else is derived from. The parent index is not set this way
// because the parent pointer and the inherited handlers must change with it.
template <int32_t CObjectClass::*kField>
void ObjectSetIndex(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CObjectClass* object = ArgObject(args)) object->*kField = Value_GetArgInt32(args, 1);
}

// A missing object reads as a cleared flag.
template <uint32_t kFlag>
void ObjectGetFlag(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CObjectClass* object = ArgObject(args);
    SetTruth(result, object && (object->flags & kFlag));
}

template <uint32_t kFlag>
void ObjectSetFlag(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CObjectClass* object = ArgObject(args);
    if (!object) return;
    // Only the bits of kFlag change; the object's other flags are kept.
    if (Value_GetArgBool(args, 1))
        object->flags |= kFlag;
    else
        object->flags &= ~kFlag;
}

void ObjectGetPhysics(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CObjectClass* object = ArgObject(args);
    // Physics use is a field of its own rather than a bit in the flags, so the flag template does
    // not serve here.
    SetTruth(result, object && object->usesPhysics);
}

// Up the chain of parents; no parent at all is no ancestor, even when asked about -1.
void ObjectIsAncestor(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t ancestor = Value_GetArgInt32(args, 1);
    bool found = false;
    // The comparison starts at the parent, so an object is not its own ancestor. With 5 under 3
    // and 3 under 1, asking whether 1 is an ancestor of 5 compares 3, then 1, and stops. A parent
    // index that names no object ends the walk.
    for (const CObjectClass* object = ArgObject(args); object && object->parentIndex >= 0 && !found;
         object = Object_FindByIndex(object->parentIndex))
        found = object->parentIndex == ancestor;
    SetTruth(result, found);
}

// The object's inherited handlers are taken out, the parent is changed when it may be, and the
// handlers of the ancestors as they then stand are copied in again.
void ObjectSetParent(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t parentIndex = Value_GetArgInt32(args, 1);
    CObjectClass* object = ArgObject(args);
    // Leaves before any handler is taken out, so an object named as its own parent keeps
    // everything it had.
    if (!object || object->index == parentIndex) return;
    // From here on every path must reach InheritEvents at the end, or the object would be left
    // without its inherited handlers.
    object->RemoveInheritedEvents();
    if (parentIndex < 0) {
        // Index and pointer are cleared together so that they agree.
        object->parentIndex = -1;
        object->SetParent(nullptr);
    } else if (const CObjectClass* parent = Object_FindByIndex(parentIndex); !parent) {
        // The old parent stays in place, and its handlers come back through InheritEvents below.
        Error_ReportText("Setting a non-existing parent.");
    } else if (parent->InheritsFrom(object->index)) {
        // If 3 already descends from 5, then 5 may not take 3 as its parent. A cycle would also
        // keep the walk in ObjectIsAncestor from ending.
        Error_ReportText("Creating a cycle in the parent relation.");
    } else {
        object->parentIndex = parentIndex;
        // The index is stored in any case, the pointer only below the limit. The object is looked
        // up again because the pointer found above is const.
        if (parentIndex < kParentPointerLimit) object->SetParent(Object_FindByIndex(parentIndex));
        Object_BuildEventLists();
    }
    // Also reached after a refused parent, where it restores what was removed at the start.
    object->InheritEvents();
}

// The script receives the number that Object_Add returns.
void ObjectAdd(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Value_SetReal(&result, Object_Add()); }

void ObjectDelete(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t index = Value_GetArgInt32(args, 0);
    // An unknown index is reported and gives 0, and Object_Delete is not called for it.
    if (!Object_Exists(index)) {
        Error_ReportText("Trying to delete non-existing object.");
        SetTruth(result, false);
        return;
    }
    Object_Delete(index);
    SetTruth(result, true);
}

// The handler stays in the object's map; only the per-event lists are built again.
void ObjectEventClear(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CObjectClass* object = ArgObject(args);
    // Arguments 1 and 2 together pick the event. Nothing is rebuilt when the object or its handler
    // is not found.
    if (object && object->FindOwnEvent(Value_GetArgInt32(args, 1), Value_GetArgInt32(args, 2)))
        Object_BuildEventLists();
}

void ObjectEventAdd(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {
    // The arguments are ignored and no handler is added; the call only leaves a note on the
    // console.
    g_DebugConsole->Output("object_event_add :: deprecated function\n");
}

// Rooms of the room table; the running room is a copy that these never touch.
void RoomExists(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    SetTruth(result, ArgRoom(args) != nullptr);
}

void RoomGetName(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetString(&result, Room_GetName(Value_GetArgInt32(args, 0)));
}

// Serves both width and height, which are int32 members of the room.
template <int32_t CRoom::*kField>
void RoomSetSize(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CRoom* room = ArgRoom(args)) room->*kField = Value_GetArgInt32(args, 1);
}

// The same for bool members: the persistent flag and whether views are enabled.
template <bool CRoom::*kField>
void RoomSetFlag(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CRoom* room = ArgRoom(args)) room->*kField = Value_GetArgBool(args, 1);
}

void RoomSetCaption(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CRoom* room = ArgRoom(args);
    if (!room) return;
    // The new text is copied before the old caption is freed, so the source stays readable even if
    // it is the old caption itself. The room owns its copy, which is why the old one is freed
    // here.
    char* caption = MemoryManager_StrDup(Value_GetArgString(args, 1), __FILE__, __LINE__);
    MemoryManager_Free(room->caption);
    room->caption = caption;
}

void RoomSetBackgroundColour(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CRoom* room = ArgRoom(args);
    if (!room) return;
    // The colour's bits are stored as they are; argument 2 decides separately whether the colour
    // is shown.
    room->colour = uint32_t(Value_GetArgInt32(args, 1));
    room->showColour = Value_GetArgBool(args, 2);
}

void RoomSetViewport(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // A missing room and a view outside 0 to 7 both come back as null, so one test covers them.
    RoomView* view = ArgView(ArgRoom(args), args);
    if (!view) return;
    view->visible = Value_GetArgBool(args, 2);
    view->portX = Value_GetArgInt32(args, 3);
    view->portY = Value_GetArgInt32(args, 4);
    view->portW = Value_GetArgInt32(args, 5);
    view->portH = Value_GetArgInt32(args, 6);
}

// [visible, x, y, width, height] of the port; all 0 for no such view.
void RoomGetViewport(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const RoomView* view = ArgView(ArgRoom(args), args);
    // Made before the view is looked at, so a missing view still yields an array of five. If no
    // array can be made, the result is left unwritten.
    RefDynamicArrayOfRValue* array = DS_NewArray(5);
    if (!array) return;
    array->ClaimOwner();
    if (view) {
        // The order here is the order scripts index by, and it matches arguments 2 to 6 of
        // room_set_viewport.
        const double fields[] = {view->visible ? 1.0 : 0.0, double(view->portX), double(view->portY),
                                 double(view->portW), double(view->portH)};
        for (int32_t i = 0; i < 5; ++i) Value_SetReal(array->ItemAt(i), fields[i]);
    }
    Value_SetArray(&result, array);
}

void RoomGetCamera(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const RoomView* view = ArgView(ArgRoom(args), args);
    // No such room or view gives -1.
    Value_SetReal(&result, view ? view->camera : -1);
}

void RoomSetCamera(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The camera number is stored as given, without a check that such a camera exists.
    if (RoomView* view = ArgView(ArgRoom(args), args)) view->camera = Value_GetArgInt32(args, 2);
}

void RoomAdd(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Value_SetReal(&result, Room_Add()); }

void RoomDuplicate(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Whatever number Room_Duplicate returns goes to the script unchanged.
    Value_SetReal(&result, Room_Duplicate(Value_GetArgInt32(args, 0)));
}

void RoomAssign(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // A refused assignment is only reported; the builtin has no result that a script could test.
    if (!Room_Assign(Value_GetArgInt32(args, 0), Value_GetArgInt32(args, 1))) Error_ReportText("Error assigning a room.");
}

// The new placement takes the next instance id; a room that does not exist gives a reference whose
// payload bits are all set (the id -1 widened with its sign), which callers compare against.
void RoomInstanceAdd(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CRoom* room = ArgRoom(args);
    if (!room) {
        // The order matters: this call makes the result an instance reference, and the next line
        // then widens the payload to all 64 bits.
        Value_SetInstanceRef(&result, -1);
        result.v64 = -1;
        return;
    }
    // Arguments 1 and 2 are the position and argument 3 the object. The reference names a
    // placement in the room's table entry, not an instance in the running room.
    Value_SetInstanceRef(&result, room->AddInstanceRecord(Value_GetArgFloat(args, 1), Value_GetArgFloat(args, 2),
                                                           Value_GetArgInt32(args, 3)));
}

void RoomInstanceClear(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Drops the placements recorded for the room; instances already in the running room are not
    // touched.
    if (CRoom* room = ArgRoom(args)) room->FreeInstanceRecords();
}

// The counts must cover the highest argument index each function reads, as none of them looks at
// argc. Both spellings of the background colour builtin lead to the same function.
constexpr BuiltinFunctionRecord kObjectRoomBuiltins[] = {
    {"object_exists", ObjectExists, 1},
    {"object_get_name", ObjectGetName, 1},
    {"object_get_sprite", ObjectGetIndex<&CObjectClass::sprite>, 1},
    {"object_get_mask", ObjectGetIndex<&CObjectClass::mask>, 1},
    {"object_get_parent", ObjectGetIndex<&CObjectClass::parentIndex>, 1},
    {"object_get_solid", ObjectGetFlag<OBJECT_FLAG_SOLID>, 1},
    {"object_get_visible", ObjectGetFlag<OBJECT_FLAG_VISIBLE>, 1},
    {"object_get_persistent", ObjectGetFlag<OBJECT_FLAG_PERSISTENT>, 1},
    {"object_get_physics", ObjectGetPhysics, 1},
    {"object_is_ancestor", ObjectIsAncestor, 2},
    {"object_set_sprite", ObjectSetIndex<&CObjectClass::sprite>, 2},
    {"object_set_mask", ObjectSetIndex<&CObjectClass::mask>, 2},
    {"object_set_solid", ObjectSetFlag<OBJECT_FLAG_SOLID>, 2},
    {"object_set_visible", ObjectSetFlag<OBJECT_FLAG_VISIBLE>, 2},
    {"object_set_persistent", ObjectSetFlag<OBJECT_FLAG_PERSISTENT>, 2},
    {"object_set_parent", ObjectSetParent, 2},
    {"object_add", ObjectAdd, 0},
    {"object_delete", ObjectDelete, 1},
    {"object_event_clear", ObjectEventClear, 3},
    {"object_event_add", ObjectEventAdd, 4},
    {"room_exists", RoomExists, 1},
    {"room_get_name", RoomGetName, 1},
    {"room_set_width", RoomSetSize<&CRoom::width>, 2},
    {"room_set_height", RoomSetSize<&CRoom::height>, 2},
    {"room_set_caption", RoomSetCaption, 2},
    {"room_set_persistent", RoomSetFlag<&CRoom::persistent>, 2},
    {"room_set_background_color", RoomSetBackgroundColour, 3},
    {"room_set_background_colour", RoomSetBackgroundColour, 3},
    {"room_set_view_enabled", RoomSetFlag<&CRoom::enableViews>, 2},
    {"room_add", RoomAdd, 0},
    {"room_duplicate", RoomDuplicate, 1},
    {"room_assign", RoomAssign, 2},
    {"room_instance_add", RoomInstanceAdd, 4},
    {"room_instance_clear", RoomInstanceClear, 1},
};

// The builtins that go through ArgView, in a table of their own so that they can be registered
// apart from the rest.
constexpr BuiltinFunctionRecord kRoomViewBuiltins[] = {
    {"room_set_viewport", RoomSetViewport, 7},
    {"room_get_viewport", RoomGetViewport, 2},
    {"room_get_camera", RoomGetCamera, 2},
    {"room_set_camera", RoomSetCamera, 3},
};

}  // namespace

// Both spans point at the constexpr tables above, which live as long as the program.
const std::span<const BuiltinFunctionRecord> Resource_ObjectRoomBuiltins{kObjectRoomBuiltins};
const std::span<const BuiltinFunctionRecord> Resource_RoomViewBuiltins{kRoomViewBuiltins};
