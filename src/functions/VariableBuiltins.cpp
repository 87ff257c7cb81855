/*
 * Implements the script builtins that test, read, write, list, remove and clone variables by name
 * or id, and adds them to the builtin function table. Those with a target mostly resolve it to one
 * object, turn the name into an id, and go through the variable access functions; the existence
 * tests may ask several objects instead. In the shared lookups a builtin variable's index wins
 * over an ordinary variable id. Tests, reads and removals look a name up without registering it,
 * while writes and the hash builtin register it. Function_Variable_Init has to run before the
 * table knows these functions.
 */
#include "functions/VariableBuiltins.h"

#include "functions/BuiltinResults.h"
#include "functions/VariableClone.h"
#include "runtime/values/Array.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/code/GlobalVariables.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/ScopedValue.h"
#include "runtime/values/Value.h"
#include "runtime/code/ValueCall.h"
#include "runtime/code/VariableAccess.h"
#include "runtime/code/VariableNames.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Used when a script passes no depth of its own; a depth that is passed replaces it and is not
// capped by it.
constexpr double kDefaultCloneDepth = 128;

// A null object reads as undefined.
void SetObject(RValue& result, TVObjectBase* object) {
    if (object) {
        Value_SetObject(&result, object);
    } else {
        Value_SetUndefined(&result);
    }
}


// The lower bound keeps out -1, which FindId gives for an unknown name.
bool IsInstanceScopeBuiltin(int32_t id) {
    return id >= 0 && id < Variable_BuiltIn_InstanceCount();
}

// The id of a name without making one: a builtin variable's index, else the name's variable id;
// -1 when the name has neither.
int32_t FindId(const char* name) {
    const int32_t builtin = Variable_BuiltIn_Find(name);
    return builtin >= 0 ? builtin : Variable_Find(name);
}

// The counterpart of FindId for writes: an unknown name is registered. The builtin index still
// comes first, so writing to a builtin's name reaches the builtin and makes no second id for it.
int32_t FindOrAddId(const char* name) {
    const int32_t builtin = Variable_BuiltIn_Find(name);
    return builtin >= 0 ? builtin : Variable_FindOrAdd(name);
}

// Internal members are kept apart by this prefix; scripts are told off but not stopped.
void WarnInternalName(const char* name) {
    // Two characters decide: "@@x" is reported, "@x" is not.
    if (std::strncmp(name, "@@", 2) == 0) Error_Report("illegal to use internal names (names that start with @@)");
}

// The one object a target names: the object of a struct value, else the first object that the
// target number's walk meets, whatever its flags. Null when there is none.
TVObjectBase* TargetObject(TVObjectBase* self, TVObjectBase* other, const RValue* target) {
    // A struct value may hold a null object, so callers have to test the answer in this case too.
    if (Value_Kind(target) == VALUE_OBJECT) return target->object;
    // The target is taken as the start of an argument list, hence index 0 wherever it stood in the
    // call.
    return Instance_FirstOfTarget(self, other, Value_GetArgInt32(target, 0));
}

// Reads the member into value; false when it is missing or unset.
bool ReadSet(TVObjectBase* object, int32_t id, RValue* value) {
    // A successful read is not enough, since a variable can be there and still hold an unset
    // value. The kind is looked at only after the read succeeded.
    return Variable_GetValue(object, id, ARRAY_NO_INDEX, value, false, false) && Value_Kind(value) != VALUE_UNSET;
}

// A read that succeeds but yields unset is overwritten as well, so the script gets undefined and
// not an unset value.
void ReadOrUndefined(RValue& result, TVObjectBase* object, int32_t id) {
    if (!ReadSet(object, id, &result)) Value_SetUndefined(&result);
}

// The object's own cell for the id, never made.
bool HoldsOwnCell(const TVObjectBase* object, int32_t id) {
    // The cast turns a negative id into a huge number (-1 becomes 4294967295), so one comparison
    // checks both bounds. A slot within range counts as held whatever its value; other ids are
    // looked for in the member map.
    if (object->slots && static_cast<uint32_t>(id) < object->slotCount) return true;
    return object->FindMember(id) != nullptr;
}

// An instance has the member when it reads as set (builtins through their getters); any other
// object when it or a prototype holds a cell for it.
bool HasMember(TVObjectBase* object, int32_t id) {
    if (TVObjectBase::IsInstance(object)) {
        // The value itself is not wanted; it only gives the read a place to write and is released
        // at the end of the scope.
        ScopedValue value;
        return ReadSet(object, id, value.get());
    }
    // The walk starts at the object itself and ends at the first holder. Values are not read, so a
    // cell counts whatever it holds, unlike in the instance branch, which turns down an unset
    // value.
    for (const TVObjectBase* holder = object; holder; holder = holder->prototype) {
        if (HoldsOwnCell(holder, id)) return true;
    }
    return false;
}

// Passes through Instance_VisitTarget as its untyped context: id goes in, found comes out. found
// starts as false, so a target that names no object answers false.
struct MemberSearch {
    int32_t id;
    bool found = false;
};

bool FindInLive(TVObjectBase* object, void* context) {
    // Only instances can be not live; other objects skip this test, and the cast relies on
    // IsInstance having passed first.
    if (TVObjectBase::IsInstance(object) && !Instance_IsLive(static_cast<CInstance*>(object))) return false;
    auto* search = static_cast<MemberSearch*>(context);
    // Overwritten at each object that gets this far, so a hit lasts only because the walk ends on
    // true.
    search->found = HasMember(object, search->id);
    return search->found;
}

// A struct is searched alone; a number has the member when any live object it names has it.
bool TargetHasMember(TVObjectBase* self, TVObjectBase* other, const RValue* target, const char* name) {
    // Asking about a name must not register it, and a name without an id cannot be a member of
    // anything.
    const int32_t id = FindId(name);
    if (id < 0) return false;
    // An object value is asked directly, without the liveness test that FindInLive makes; a null
    // object answers false.
    if (Value_Kind(target) == VALUE_OBJECT) return target->object && HasMember(target->object, id);
    MemberSearch search{id};
    Instance_VisitTarget(self, other, Value_GetArgInt32(target, 0), FindInLive, &search);
    return search.found;
}

void SetMemberByName(TVObjectBase* self, TVObjectBase* other, const RValue* target, const char* name,
                     const RValue* value) {
    // Comes before the target is resolved, so the name is reported even when there is no object to
    // write to. The name is registered only once an object was found.
    WarnInternalName(name);
    if (TVObjectBase* object = TargetObject(self, other, target))
        Variable_SetValue(object, FindOrAddId(name), ARRAY_NO_INDEX, value);
}

// variable_struct_set_pre and _post: sets the member and hands back what it held before. Members
// that no getter or setter stands behind are swapped in the object's own cell.
void ExchangeMember(TVObjectBase* self, TVObjectBase* other, RValue* args, RValue* previous) {
    TVObjectBase* object = TargetObject(self, other, &args[0]);
    const char* name = Value_GetArgString(args, 1);
    WarnInternalName(name);
    // previous stays as the caller made it, and the name is not registered.
    if (!object) return;
    const int32_t id = FindOrAddId(name);
    // The global object takes the general path below even for ordinary variables.
    if (object != g_GlobalObject && !IsInstanceScopeBuiltin(id)) {
        // Spans both the making of the cell and the write into it, with the object as owner.
        GCOwnerScope owner(object);
        RValue* cell = object->GetOrAddMember(id);
        // The old value has to be copied out before the write: a cell holding 3 that is given 5
        // leaves 3 in previous. If the cell was only just made, previous receives its initial
        // content.
        Value_Assign(previous, cell);
        Array_SetValue(cell, &args[2], object, ARRAY_NO_INDEX);
        return;
    }
    // Again the read must precede the write. Its success is not checked, so a member that cannot
    // be read is still set.
    Variable_GetValue(object, id, ARRAY_NO_INDEX, previous, false, false);
    Variable_SetValue(object, id, ARRAY_NO_INDEX, &args[2]);
}

// Names are skipped where the id has none ("<unknown variable>" and its builtin twin).
bool IsNamed(const char* name) { return std::strncmp(name, "<u", 2) != 0; }

void VariableGlobalExists(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t id = FindId(Value_GetArgString(args, 0));
    ScopedValue value;
    // Evaluated left to right, so the read happens only with a known id and a global object. A
    // variable that holds unset does not exist by this test.
    Value_SetBool(&result, id >= 0 && g_GlobalObject && ReadSet(g_GlobalObject, id, value.get()));
}

void VariableGlobalGet(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t id = FindId(Value_GetArgString(args, 0));
    // Instance-scope builtins are turned away before the read, just as VariableGlobalSet does not
    // write them.
    if (id < 0 || IsInstanceScopeBuiltin(id) || !g_GlobalObject) return Value_SetUndefined(&result);
    ReadOrUndefined(result, g_GlobalObject, id);
}

void VariableGlobalSet(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const char* name = Value_GetArgString(args, 0);
    const int32_t builtin = Variable_BuiltIn_Find(name);
    // An ordinary name, registered here if new, goes to the global setter and needs no check of
    // g_GlobalObject at this point.
    if (builtin < 0) return Variable_Global_SetValue(Variable_FindOrAdd(name), ARRAY_NO_INDEX, &args[1]);
    // An instance-scope builtin falls through, and the call changes nothing.
    if (!IsInstanceScopeBuiltin(builtin) && g_GlobalObject)
        Variable_SetValue(g_GlobalObject, builtin, ARRAY_NO_INDEX, &args[1]);
}

void VariableExists(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    Value_SetBool(&result, TargetHasMember(self, other, &args[0], Value_GetArgString(args, 1)));
}

void VariableGet(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    TVObjectBase* object = TargetObject(self, other, &args[0]);
    const int32_t id = FindId(Value_GetArgString(args, 1));
    // Tested only after both lookups, so the name argument is read even when the target has no
    // object.
    if (!object || id < 0) return Value_SetUndefined(&result);
    ReadOrUndefined(result, object, id);
}

void VariableSet(RValue&, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    SetMemberByName(self, other, &args[0], Value_GetArgString(args, 1), &args[2]);
}

void VariableStructSetPre(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    ScopedValue previous;
    ExchangeMember(self, other, args, previous.get());
    // Answers the new value, like a prefix increment: a member going from 4 to 5 gives 5. The old
    // one is dropped with previous.
    Value_Assign(&result, &args[2]);
}

void VariableStructSetPost(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    ScopedValue previous;
    ExchangeMember(self, other, args, previous.get());
    // Answers the old value, like a postfix increment: a member going from 4 to 5 gives 4. It must
    // be assigned before previous is released at the end of the scope.
    Value_Assign(&result, previous.get());
}

void VariableGetNames(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    TVObjectBase* object = TargetObject(self, other, &args[0]);
    // Gathered first because the array needs its length up front, and skipped names can make that
    // less than the map's count. These are bare pointers, so the names must stay valid until the
    // last loop has read them.
    std::vector<const char*> names;
    // Lists the object's own map only, not its slots or prototypes. Without an object or a map the
    // script gets an empty array.
    if (object && object->members) {
        object->members->ForEach([&](TVObjectBase::MemberMap::Element& member) {
            const char* name = Variable_GetName(-1, member.key);
            if (IsNamed(name)) names.push_back(name);
        });
    }
    RValue* items = Result_NewArray(result, static_cast<int32_t>(names.size()));
    for (const char* name : names) Result_InitText(items++, name);
}

// The map's count, which includes members that have no name to list.
void VariableNamesCount(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    TVObjectBase* object = TargetObject(self, other, &args[0]);
    // Lets a script tell a missing object (-1) from an object without members (0).
    if (!object) return Value_SetReal(&result, -1);
    Value_SetReal(&result, object->members ? object->members->count : 0);
}

void VariableStructRemove(RValue&, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    TVObjectBase* object = TargetObject(self, other, &args[0]);
    const char* name = Value_GetArgString(args, 1);
    const int32_t id = FindId(name);
    // An object without a map of its own has nothing to remove, whatever its prototypes hold.
    if (!object || id < 0 || !object->members) return;
    // A builtin's name may also have been given a variable id of its own.
    if (!object->RemoveMember(id)) object->RemoveMember(Variable_Find(name));
}

// The hash is the variable id itself, registered if the name is new, so it can be taken before any
// object has the member. The builtin lookup is passed by: a builtin's name gets an ordinary
// variable id here, not its builtin index.
void VariableGetHash(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, Variable_FindOrAdd(Value_GetArgString(args, 0)));
}

void StructGetFromHash(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    TVObjectBase* object = TargetObject(self, other, &args[0]);
    if (!object) return Value_SetUndefined(&result);
    // The number is used as an id just as it stands, so it should come from variable_get_hash.
    ReadOrUndefined(result, object, Value_GetArgInt32(args, 1));
}

// No name is involved, so the check for internal names does not run on this path.
void StructSetFromHash(RValue&, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    if (TVObjectBase* object = TargetObject(self, other, &args[0]))
        Variable_SetValue(object, Value_GetArgInt32(args, 1), ARRAY_NO_INDEX, &args[2]);
}

// The name and value handed to a struct_foreach callback, released on every way out.
struct ForeachArguments {
    // Name first, then value: the order in which the callback receives them.
    RValue values[2];

    ForeachArguments(const char* name, const RValue* value) {
        values[0].flags = 0;
        Value_InitString(&values[0], name);
        // A copy of its own keeps the argument valid if the callback removes or overwrites the
        // member.
        Value_InitCopy(&values[1], value);
    }
    ~ForeachArguments() {
        for (RValue& value : values) Value_Destroy(&value);
    }
    // A member-wise copy would have two destructors release the same values.
    ForeachArguments(const ForeachArguments&) = delete;
    ForeachArguments& operator=(const ForeachArguments&) = delete;
};

// The callback may add and remove members: the map is read afresh before every step.
void StructForeach(RValue&, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    // A number is reported here and not resolved to an instance, unlike in the other builtins that
    // take a target.
    if (Value_Kind(&args[0]) != VALUE_OBJECT) {
        Error_Report("struct_foreach :: argument 0 should be of type struct");
        return;
    }
    const RValue* method = Value_GetArgMethod(args, 1, self, other);
    TVObjectBase* object = args[0].object;
    if (!method || !object) return;
    // Only the slot number is kept from one step to the next, so a map that was dropped or
    // reallocated leaves no stale pointer behind. Members added during the walk may or may not be
    // visited.
    for (int32_t slot = 0; object->members && slot < object->members->capacity; ++slot) {
        const TVObjectBase::MemberMap::Element& member = object->members->elements[slot];
        // A zero hash marks an empty slot: with capacity 8 and 3 members, five steps end here.
        if (member.hash == 0) continue;
        // Name and value are taken before the call, since the callback may invalidate member; it
        // must not be used after that.
        ForeachArguments arguments(Variable_GetName(-1, member.key), member.value);
        // The callback's answer is dropped, so it cannot end the walk early.
        ScopedValue ignored;
        Value_CallMethod(self, other, ignored.get(), method, 2, arguments.values);
    }
}

void VariableClone(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // The table sets no fixed argument count for this function, so it checks for itself that there
    // is a value to clone.
    if (argc < 1) return;
    double depth = kDefaultCloneDepth;
    if (argc > 1) {
        depth = Value_GetArgReal(args, 1);
        // A depth of -3 becomes 0.
        if (depth < 0) depth = 0;
    }
    Variable_CloneValue(&result, &args[0], depth);
}

// An instance is read as a number, like any value that is no struct.
void StaticGet(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (Value_Kind(&args[0]) == VALUE_OBJECT) {
        TVObjectBase* object = args[0].object;
        if (!object) return Value_SetUndefined(&result);
        // The statics are the prototype object itself, not a copy, so changes made through the
        // answer show in other structs that share it. A struct without a prototype gives
        // undefined.
        if (!TVObjectBase::IsInstance(object)) return SetObject(result, object->prototype);
    }
    SetObject(result, VM_GetScriptFunction(Value_GetArgInt32(args, 0)));
}

void StaticSet(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    TVObjectBase* object = Value_GetArgStruct(args, 0);
    TVObjectBase* prototype = Value_GetArgStruct(args, 1);
    if (!object) return;
    // A null prototype is stored too and cuts the object off from its former one.
    object->prototype = prototype;
    // Tells the collector about the new reference from object to prototype; without it, a
    // prototype still in use could be missed and freed.
    if (prototype) GC_WriteBarrier(object, prototype);
}

// Names for instances and structs share one function because the kind of target is told apart at
// run time. The number is the argument count; -1 leaves the count to the function.
const BuiltinFunctionRecord kBuiltins[] = {
    {"variable_global_exists", VariableGlobalExists, 1},
    {"variable_global_get", VariableGlobalGet, 1},
    {"variable_global_set", VariableGlobalSet, 2},
    {"variable_instance_exists", VariableExists, 2},
    {"variable_struct_exists", VariableExists, 2},
    {"struct_exists", VariableExists, 2},
    {"variable_instance_get", VariableGet, 2},
    {"variable_struct_get", VariableGet, 2},
    {"struct_get", VariableGet, 2},
    {"variable_instance_set", VariableSet, 3},
    {"variable_struct_set", VariableSet, 3},
    {"struct_set", VariableSet, 3},
    {"variable_struct_set_pre", VariableStructSetPre, 3},
    {"variable_struct_set_post", VariableStructSetPost, 3},
    {"variable_instance_get_names", VariableGetNames, 1},
    {"variable_struct_get_names", VariableGetNames, 1},
    {"struct_get_names", VariableGetNames, 1},
    {"variable_instance_names_count", VariableNamesCount, 1},
    {"variable_struct_names_count", VariableNamesCount, 1},
    {"struct_names_count", VariableNamesCount, 1},
    {"variable_struct_remove", VariableStructRemove, 2},
    {"struct_remove", VariableStructRemove, 2},
    {"variable_get_hash", VariableGetHash, 1},
    {"struct_get_from_hash", StructGetFromHash, 2},
    {"struct_set_from_hash", StructSetFromHash, 3},
    {"struct_foreach", StructForeach, 2},
    {"variable_clone", VariableClone, -1},
    {"static_get", StaticGet, 1},
    {"static_set", StaticSet, 2},
};

}  // namespace

void Function_Variable_Init() {
    Code_Function_AddAll(kBuiltins);
}

// Gives C++ callers the same path as variable_struct_set, with its report on internal names and
// its registering of new ones. name is read as a list of one argument, hence index 0.
void Variable_StructSet(TVObjectBase* self, TVObjectBase* other, const RValue* target, const RValue* name,
                        const RValue* value) {
    SetMemberByName(self, other, target, Value_GetArgString(name, 0), value);
}
