/*
 * Reads and writes a variable by id, on an object in hand or on what a target number names. The
 * target routines sort the number into an instance id, an object index or a keyword, pick the
 * instances, and hand over to Variable_GetValue or Variable_SetValue; the quiet writes by number
 * store into the member cell instead. A read uses one instance, while a write through an object
 * index goes to the live ones it finds. Reads share two status flags, Variable_InstanceNotFound
 * and Array_IndexError, which the error reports consult, so they must be cleared before a read and
 * examined before the next one.
 */
#include "runtime/code/VariableAccess.h"

#include "runtime/values/Array.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/values/Conversions.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/instances/InstanceRefList.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Value.h"
#include "runtime/code/VariableNames.h"

#include <cstring>

bool Variable_InstanceNotFound = false;
TVObjectBase* Variable_CurrentContainer = nullptr;

namespace {
// An instance named by its id is still reached while deactivated; only destroyed ones and those
// the rollback layer holds are refused.
constexpr uint32_t kRefusedById = 0x100001;

// Has to run before a target read starts, or a failure report would blame an index error or a
// missing instance left over from an earlier read.
void ClearReadStatus() {
    Variable_InstanceNotFound = false;
    Array_IndexError.set = false;
}


// Builtin ids of an instance go to the builtin table; on any other object they are plain members.
bool IsInstanceBuiltin(const TVObjectBase* object, int32_t id) {
    // The unsigned compare also turns away negative ids: -1 becomes 4294967295. A true answer is
    // what lets the callers cast the object to CInstance.
    return TVObjectBase::IsInstance(object) && static_cast<uint32_t>(id) < static_cast<uint32_t>(Variable_BuiltIn_InstanceCount());
}

// The object's own cell for the id, never made: its slot when it has slots that far, else its
// member map's.
RValue* OwnCell(TVObjectBase* object, int32_t id) {
    // With 10 slots, id 9 is answered from the slots and id 10 from the member map. A negative id
    // turns into a huge unsigned one and so never indexes before the first slot.
    if (object->slots && static_cast<uint32_t>(id) < object->slotCount) return &object->slots[id];
    return object->FindMember(id);
}

const char* ObjectName(int32_t objectIndex) {
    const char* name = Instance_Lists.objectName(objectIndex);
    // The name is printed through %s, which must not be given a null pointer.
    return name ? name : "(null)";
}

// Null stands both for an unknown id and for an instance that has either of the two refused bits;
// a caller that must tell these apart has to look the id up itself.
CInstance* InstanceById(int32_t id) {
    CInstance* instance = Instance_FindById(id);
    return instance && !(instance->instanceFlags & kRefusedById) ? instance : nullptr;
}

struct FirstFound {
    CInstance* instance = nullptr;
};

void TakeFirstLive(CInstance* instance, void* context) {
    auto* first = static_cast<FirstFound*>(context);
    // The callback cannot end the visit, so the instances after the first match still arrive here
    // and are passed over.
    if (!first->instance && Instance_IsLive(instance)) first->instance = instance;
}

void TakeFirst(CInstance* instance, void* context) {
    auto* first = static_cast<FirstFound*>(context);
    if (!first->instance) first->instance = instance;
}

CInstance* FirstLiveInRoom() {
    FirstFound first;
    Instance_Lists.visitRoomActive(TakeFirstLive, &first);
    return first.instance;
}

// The first live instance of the object or a descendant waiting in a deferred-change list.
CInstance* FirstLiveDeferred(const InstanceRefList& list, int32_t objectIndex) {
    for (int32_t i = 0; i < list.count; ++i) {
        CInstance* instance = list.items[i];
        if (Instance_IsLive(instance) && Instance_Lists.isOfObject(instance, objectIndex)) return instance;
    }
    return nullptr;
}

// The instance that a read through an object index uses: the first live one of its lists, else
// one whose object or activation is changing during this step.
CInstance* FirstOfObject(int32_t objectIndex) {
    FirstFound first;
    Instance_Lists.visitObject(objectIndex, TakeFirstLive, &first);
    if (first.instance) return first.instance;
    if (CInstance* changing = FirstLiveDeferred(ObjectChangeList, objectIndex)) return changing;
    return FirstLiveDeferred(ActivationChangeList, objectIndex);
}

// The two causes of a failed read that tell most, in this order: a bad element index, then no
// instance of the target. False when neither applies.
bool ReportIndexOrInstance(int32_t target, int32_t id, int32_t arrayIndex) {
    if (Array_IndexError.set) {
        Error_Report("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)", Array_IndexError.index,
                     Array_IndexError.length, target, id, id, arrayIndex);
        return true;
    }
    if (Variable_InstanceNotFound) {
        Error_Report("Unable to find any instance for object index '%d' name '%s'", target, ObjectName(target));
        return true;
    }
    return false;
}

void ReportTargetRead(int32_t target, int32_t id, int32_t arrayIndex) {
    // The general text is left for failures that set neither flag, such as a member that the
    // object lacks.
    if (!ReportIndexOrInstance(target, id, arrayIndex))
        Error_Report("Variable Get %d (%d, %d)", target, id, arrayIndex);
}

// A number that names instances: the kinds that convert to one.
bool IsTargetNumber(const RValue* value) {
    switch (Value_Kind(value)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
        return true;
    // Callers stop at this answer, so a string or undefined target is never converted to a number
    // that might happen to name something.
    default:
        return false;
    }
}

// One write through a target, carried through the instance visits.
struct TargetWrite {
    int32_t id;
    int32_t arrayIndex;
    // Borrowed for the whole visit: each instance is given the same value, so it must outlive the
    // last write.
    const RValue* value;
    // Tells a target without instances, which is reported, from one whose write failed.
    bool found = false;
    // Each write overwrites it, so writes answering true, true, false leave false.
    bool result = false;
};

void WriteLive(CInstance* instance, void* context) {
    // An instance that is not live is not even counted as found here, unlike in WriteDeferred.
    if (!Instance_IsLive(instance)) return;
    auto* write = static_cast<TargetWrite*>(context);
    write->found = true;
    write->result = Variable_SetValue(instance, write->id, write->arrayIndex, write->value);
}

// Writes the live instances of the object or a descendant in a deferred-change list; any instance
// of the object there counts as found, live or not.
void WriteDeferred(const InstanceRefList& list, int32_t objectIndex, TargetWrite* write) {
    // The count and the items are read afresh on each round, so entries appended by a setter
    // during the loop are visited too.
    for (int32_t i = 0; i < list.count; ++i) {
        CInstance* instance = list.items[i];
        if (!Instance_Lists.isOfObject(instance, objectIndex)) continue;
        write->found = true;
        if (Instance_IsLive(instance))
            write->result = Variable_SetValue(instance, write->id, write->arrayIndex, write->value);
    }
}

// A store straight into the member cell, past builtin setters.
void StoreQuiet(TVObjectBase* object, int32_t id, int32_t arrayIndex, const RValue* value) {
    // Stays in force to the end of the function, so it covers making the cell as well as storing
    // into it.
    GCOwnerScope owner(object);
    Array_SetValue(object->GetOrAddMember(id), value, object, arrayIndex);
}

void StoreQuietLive(CInstance* instance, void* context) {
    if (!Instance_IsLive(instance)) return;
    // Only the request is read; found and result stay untouched, so the quiet routines cannot tell
    // whether anything was stored.
    const auto* write = static_cast<const TargetWrite*>(context);
    StoreQuiet(instance, write->id, write->arrayIndex, write->value);
}

// What error texts call an object: its object's name for an instance, its class for a struct.
const char* DisplayNameOf(const TVObjectBase* object) {
    switch (object->objectKind) {
    case OBJECT_KIND_INSTANCE:
        return Instance_Lists.objectName(static_cast<const CInstance*>(object)->objectIndex);
    case OBJECT_KIND_ACCESSOR_PAIR:
        return "accessor";
    case OBJECT_KIND_METHOD:
        return "function";
    default:
        break;
    }
    static constexpr const char kScriptPrefix[] = "ovl_Script_";
    static constexpr const char kAnonymousPrefix[] = "___struct___";
    const char* name = object->className;
    if (!name) return nullptr;
    // The script prefix comes off first because the anonymous one may follow it: "ovl_Script_Foo"
    // gives "Foo", while "ovl_Script____struct___12" is cut to "___struct___12" and then gives
    // "struct". The sizes are less one to leave the terminating zero out of the comparison.
    if (std::strncmp(name, kScriptPrefix, sizeof kScriptPrefix - 1) == 0) name += sizeof kScriptPrefix - 1;
    if (std::strncmp(name, kAnonymousPrefix, sizeof kAnonymousPrefix - 1) == 0) return "struct";
    return name;
}

// The first thing a target names, whatever its flags, as error texts look for it.
TVObjectBase* FirstNamed(TVObjectBase* self, TVObjectBase* other, int32_t target) {
    FirstFound first;
    switch (target) {
    case TARGET_SELF:
        return self;
    case TARGET_OTHER:
        return other;
    case TARGET_ALL:
        Instance_Lists.visitRoomActive(TakeFirst, &first);
        return first.instance;
    case TARGET_GLOBAL:
        return g_GlobalObject;
    default:
        break;
    }
    // Looked up without the refused flags, unlike InstanceById, so that an error text can still
    // name an instance that a read would turn away.
    if (target >= INSTANCE_ID_FIRST) return Instance_FindById(target);
    Instance_Lists.visitObject(target, TakeFirst, &first);
    if (first.instance) return first.instance;
    if (CInstance* changing = FirstLiveDeferred(ObjectChangeList, target)) return changing;
    return FirstLiveDeferred(ActivationChangeList, target);
}
}  // namespace

bool Variable_GetValue(TVObjectBase* obj, int32_t id, int32_t arrayIndex, RValue* result, bool asReference, bool grow) {
    // Leaves before the release below, so the getter receives result as the caller left it;
    // asReference and grow do not reach it.
    if (IsInstanceBuiltin(obj, id)) return Variable_BuiltIn_Get(static_cast<CInstance*>(obj), id, arrayIndex, result);
    // Released and marked unset before the search, so that a missing member leaves no stale value
    // behind. For the same reason result must not be the very cell that is being read.
    Value_Free(result);
    result->kind = VALUE_UNSET;

    VariableContainerScope container(obj);
    RValue* cell = OwnCell(obj, id);
    // The nearest holder wins, so a member of the object itself hides an inherited one. The search
    // for a missing id ends only at a null prototype, so the chain must not loop.
    for (TVObjectBase* proto = obj->prototype; !cell && proto; proto = proto->prototype) {
        cell = OwnCell(proto, id);
        // Needs no scope of its own: the one above puts back the container from before this read,
        // whatever was assigned since.
        if (cell) Variable_CurrentContainer = proto;
    }
    if (!cell) {
        if (!asReference) return false;
        // Made in the object itself, never in the prototype that was searched.
        cell = obj->GetOwnMemberRef(id);
        RefDynamicArrayOfRValue* array = Array_Create();
        Value_SetArray(cell, array);
        // Tells the collector that obj now refers to the new array, since the cell was filled
        // directly and not through Array_SetValue.
        GC_WriteBarrier(obj, array);
    }
    // The object passed stays obj even when the cell belongs to a prototype; the holder is known
    // only through Variable_CurrentContainer.
    return Array_GetElement(result, cell, obj, arrayIndex, asReference, grow);
}

bool Variable_SetValue(TVObjectBase* obj, int32_t id, int32_t arrayIndex, const RValue* value) {
    if (IsInstanceBuiltin(obj, id)) {
        if (Variable_BuiltIn_IsSettable(id))
            return Variable_BuiltIn_Set(static_cast<CInstance*>(obj), id, arrayIndex, value);
        Error_Report("unable to set built in variable %s\n", Variable_BuiltIn_GetName(id));
        return false;
    }
    GCOwnerScope owner(obj);
    RValue* cell = OwnCell(obj, id);
    if (!cell && obj->prototype) {
        // A property that the prototype defines is written through its setter.
        RValue* inherited = OwnCell(obj->prototype, id);
        // Only the direct prototype is asked, and only a property there takes the write. A plain
        // inherited value is shadowed instead: if the prototype holds 5 and 7 is written, obj gets
        // its own member with 7 and the prototype keeps 5.
        if (inherited && Value_Kind(inherited) == VALUE_OBJECT && inherited->object &&
            inherited->object->objectKind == OBJECT_KIND_PROPERTY) {
            cell = inherited;
        }
    }
    if (!cell) cell = obj->GetOwnMemberRef(id);
    // For an inherited property the cell is the prototype's, but the object passed is still obj,
    // the one being written.
    Array_SetValue(cell, value, obj, arrayIndex);
    return true;
}

bool Variable_GetOnValue(const RValue* target, int32_t id, int32_t arrayIndex, RValue* result, bool asReference,
                         bool grow) {
    // No status is cleared on this path, because Variable_GetOnTarget does so itself.
    if (Value_Kind(target) != VALUE_OBJECT)
        return Variable_GetOnTarget(Value_ToInt32(target), id, arrayIndex, result, asReference, grow);
    ClearReadStatus();
    TVObjectBase* object = target->object;
    if (object && Variable_GetValue(object, id, arrayIndex, result, asReference, grow)) return true;
    // Used for the report alone: a struct or a null object is shown as -1 there, which does not
    // mean self.
    const int32_t number = object && TVObjectBase::IsInstance(object) ? static_cast<CInstance*>(object)->objectIndex : -1;
    if (!ReportIndexOrInstance(number, id, arrayIndex)) {
        Error_Report("Unable to get variable %s from object %p\n", Variable_GetName(0, id), static_cast<void*>(object));
    }
    return false;
}

bool Variable_GetOnTarget(int32_t target, int32_t id, int32_t arrayIndex, RValue* result, bool asReference, bool grow) {
    ClearReadStatus();
    TVObjectBase* object = nullptr;
    if (target >= INSTANCE_ID_FIRST) {
        object = InstanceById(target);
        // True here means only that there is nothing to report. Since result is untouched, the
        // caller must have put a usable value in it beforehand.
        if (!object) return true;
    } else if (target >= 0) {
        object = FirstOfObject(target);
        if (!object) return true;
    } else if (target == TARGET_NOONE) {
        Value_SetUndefined(result);
        return true;
    } else if (target == TARGET_ALL) {
        // Without a room the read fails silently; with a room but no live instance, object stays
        // null and the failure is reported below.
        if (!Instance_Lists.hasRoom()) return false;
        object = FirstLiveInRoom();
    } else if (target == TARGET_GLOBAL) {
        object = g_GlobalObject;
    }
    // The object is also null for self and other, which have no meaning without a running
    // instance: target -1 ends in the general "Variable Get -1" report.
    if (object && Variable_GetValue(object, id, arrayIndex, result, asReference, grow)) return true;
    ReportTargetRead(target, id, arrayIndex);
    return false;
}

void Variable_GetOnValueSelfOther(const RValue* target, int32_t id, int32_t arrayIndex, RValue* result,
                                  TVObjectBase* self, TVObjectBase* other) {
    if (Value_Kind(target) == VALUE_OBJECT) {
        // The outcome is dropped, so a missing member goes unreported on this path, and a null
        // object leaves result as it was.
        if (target->object) Variable_GetValue(target->object, id, arrayIndex, result, false, false);
        return;
    }
    if (!IsTargetNumber(target)) return;
    int32_t number = Value_ToInt32(target);
    // If self or other is null, number keeps the keyword, for which the read below finds no
    // instance and reports it.
    TVObjectBase* named = number == TARGET_SELF ? self : number == TARGET_OTHER ? other : nullptr;
    if (named) {
        // A struct has no id to be found by: it is read in hand.
        if (!TVObjectBase::IsInstance(named)) {
            Variable_GetValue(named, id, arrayIndex, result, false, false);
            return;
        }
        // Going back through the id applies the refused flags to self and other too, so a
        // destroyed self is reported as not found.
        number = static_cast<CInstance*>(named)->id;
    }
    Variable_ReportGetError(number, id, arrayIndex, result);
}

bool Variable_ReportGetError(int32_t target, int32_t id, int32_t arrayIndex, RValue* result) {
    // Unlike Variable_GetOnTarget, this read counts a missing instance as a failure, so it is
    // reported and answers false.
    if (Variable_GetOnTargetNoReport(target, id, arrayIndex, result, false, false)) return true;
    ReportTargetRead(target, id, arrayIndex);
    return false;
}

bool Variable_SetOnValue(const RValue* target, int32_t id, int32_t arrayIndex, const RValue* value) {
    if (Value_Kind(target) == VALUE_OBJECT)
        return target->object && Variable_SetValue(target->object, id, arrayIndex, value);
    if (!IsTargetNumber(target)) return false;
    return Variable_SetOnTarget(Value_ToInt32(target), id, arrayIndex, value);
}

bool Variable_SetOnTarget(int32_t target, int32_t id, int32_t arrayIndex, const RValue* value) {
    if (target >= INSTANCE_ID_FIRST) {
        // Not InstanceById, because the two failures differ: an unknown id is reported, a refused
        // instance is skipped in silence.
        CInstance* instance = Instance_FindById(target);
        if (!instance) {
            Error_Report("Unable to find any instance for object index '%d'", target);
            return false;
        }
        if (instance->instanceFlags & kRefusedById) return false;
        return Variable_SetValue(instance, id, arrayIndex, value);
    }
    TargetWrite write{id, arrayIndex, value};
    if (target >= 0) {
        // The deferred lists are written after the object's own, so when instances there are live,
        // the answer comes from the last of them.
        Instance_Lists.visitObject(target, WriteLive, &write);
        WriteDeferred(ObjectChangeList, target, &write);
        WriteDeferred(ActivationChangeList, target, &write);
        if (!write.found)
            Error_Report("Unable to find any instance for object index '%d' name '%s'", target, ObjectName(target));
        return write.result;
    }
    // Self, other, noone and global are refused without a report, as is all when there is no room.
    if (target != TARGET_ALL || !Instance_Lists.hasRoom()) return false;
    Instance_Lists.visitRoomActive(WriteLive, &write);
    if (!write.found) Error_Report("Unable to find any instance for object index '%d'", target);
    return write.result;
}

void Variable_SetOnValueQuiet(const RValue* target, int32_t id, int32_t arrayIndex, const RValue* value) {
    if (Value_Kind(target) == VALUE_OBJECT) {
        // An object in hand still goes through Variable_SetValue, builtin setters included; only
        // number targets are stored past them.
        if (target->object) Variable_SetValue(target->object, id, arrayIndex, value);
        return;
    }
    Variable_SetOnTargetQuiet(Value_ToInt32(target), id, arrayIndex, value);
}

bool Variable_SetOnTargetQuiet(int32_t target, int32_t id, int32_t arrayIndex, const RValue* value) {
    TargetWrite write{id, arrayIndex, value};
    if (target >= INSTANCE_ID_FIRST) {
        // A missing or refused instance is ignored. True says that the target is of a kind this
        // routine handles, not that a value was stored.
        if (CInstance* instance = InstanceById(target)) StoreQuiet(instance, id, arrayIndex, value);
        return true;
    }
    if (target >= 0) {
        Instance_Lists.visitObject(target, StoreQuietLive, &write);
        // Instances waiting in ActivationChangeList are not written by this path.
        for (int32_t i = 0; i < ObjectChangeList.count; ++i) {
            CInstance* instance = ObjectChangeList.items[i];
            if (Instance_Lists.isOfObject(instance, target)) StoreQuietLive(instance, &write);
        }
        return true;
    }
    if (target != TARGET_ALL) return false;
    Instance_Lists.visitRoomActive(StoreQuietLive, &write);
    return true;
}

CInstance* Instance_FindFirstOfTarget(int32_t target) {
    FirstFound first;
    if (target >= 0 && Instance_Lists.visitObject(target, TakeFirstLive, &first) && first.instance) {
        // Deferred instances take precedence here, the reverse of FirstOfObject, but only once the
        // object's own lists gave a live one. With A in those lists, B changing object and C
        // changing activation, this answers C where FirstOfObject answers A.
        CInstance* candidate = first.instance;
        if (CInstance* changing = FirstLiveDeferred(ObjectChangeList, target)) candidate = changing;
        if (CInstance* changing = FirstLiveDeferred(ActivationChangeList, target)) candidate = changing;
        return candidate;
    }
    if (target >= 0) {
        // A number that gave no live instance as an object index is tried as an instance id,
        // whatever its size and without looking at the refused flags.
        if (CInstance* instance = Instance_FindById(target)) return instance;
    }
    Error_Report("Unable to find any instance for object index '%d' name '%s'", target, ObjectName(target));
    return nullptr;
}

bool Variable_GetOnTargetNoReport(int32_t target, int32_t id, int32_t arrayIndex, RValue* result, bool asReference,
                                  bool grow) {
    ClearReadStatus();
    if (target >= 0 && target < INSTANCE_ID_FIRST)
        return Variable_GetOnObjectFirst(target, id, arrayIndex, result, asReference, grow);
    CInstance* instance = nullptr;
    if (target >= INSTANCE_ID_FIRST) {
        instance = InstanceById(target);
    } else if (target == TARGET_ALL) {
        instance = FirstLiveInRoom();
    }
    // Self, other, noone and global also end here, since this read looks for instances only.
    if (!instance) {
        Variable_InstanceNotFound = true;
        return false;
    }
    return Variable_GetValue(instance, id, arrayIndex, result, asReference, grow);
}

// Sets the not-found flag but never clears it, so a direct caller that relies on the flag must
// clear it first.
bool Variable_GetOnObjectFirst(int32_t objectIndex, int32_t id, int32_t arrayIndex, RValue* result, bool asReference,
                               bool grow) {
    CInstance* instance = FirstOfObject(objectIndex);
    if (!instance) {
        Variable_InstanceNotFound = true;
        return false;
    }
    return Variable_GetValue(instance, id, arrayIndex, result, asReference, grow);
}

const char* Variable_TargetDisplayName(TVObjectBase* self, TVObjectBase* other, int32_t target, int32_t /*id*/) {
    const TVObjectBase* named = FirstNamed(self, other, target);
    const char* name = named ? DisplayNameOf(named) : nullptr;
    if (name) return name;
    // Also set when the target was found but has no name, so here the flag does not prove that the
    // instance is missing.
    Variable_InstanceNotFound = true;
    return "<unknown_object>";
}
