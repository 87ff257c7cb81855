/*
 * Runs the instructions that push a variable's value onto the value stack, pop a value into a
 * variable or delete one. On the general path the operand and its stack items become a
 * VariableAccess, and a switch on the access's scope finds the owner, such as self, the locals,
 * the globals or a target from the stack. A read or write answers false on failure, and the
 * handler words the report from error flags it cleared beforehand. The stack grows downwards, so a
 * push lowers the pointer and a pop raises it.
 */
#include "runtime/interpreter/Handlers.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/LocalCells.h"
#include "runtime/interpreter/StackItems.h"
#include "runtime/interpreter/VariableReference.h"

#include "runtime/code/ArgumentFrame.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/code/Code.h"
#include "runtime/code/GlobalVariables.h"
#include "runtime/code/RuntimeChecks.h"
#include "runtime/code/VariableAccess.h"
#include "runtime/code/VariableNames.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/objects/Accessor.h"
#include "runtime/objects/JSConversions.h"
#include "runtime/objects/JSElements.h"
#include "runtime/objects/JSErrors.h"
#include "runtime/objects/JSProperties.h"
#include "runtime/values/Array.h"
#include "runtime/values/Conversions.h"

#include <cstdio>
#include <cstring>

namespace {

// The interpreter's own scopes, beside the instance targets.
constexpr int32_t kScopeBuiltin = -6;
constexpr int32_t kScopeLocal = -7;
constexpr int32_t kScopeLocalOrSelf = -8;
constexpr int32_t kScopeStackTop = -9;
constexpr int32_t kScopeKeyed = -10;
constexpr int32_t kScopeOuter = -13;
constexpr int32_t kScopeNever = -14;
constexpr int32_t kScopeArguments = -15;
constexpr int32_t kScopeStatic = -16;
constexpr int32_t kFirstGameVariable = 100000;
// Scope -6 takes ids from the instance count up to this one to the built-in table; id 10000,
// unless it is a global's, is looked up on self instead.
constexpr int32_t kLastBuiltinId = 9999;

const char* VariableName(int32_t scope, int32_t id) {
    const char* name = Variable_GetName(scope, id);
    return name ? name : "<unknown>";
}

// The player's view of the instance that a target of -1 stands for.
int32_t ScopeForText(const VMExecFrame* frame, int32_t scope) {
    if (scope == TARGET_SELF && frame->self && TVObjectBase::IsInstance(frame->self))
        return static_cast<CInstance*>(frame->self)->id;
    return scope;
}

// Null also for an object that is no instance, so the built-in accessors get no instance when self
// is something else.
CInstance* AsInstance(TVObjectBase* object) {
    return object && TVObjectBase::IsInstance(object) ? static_cast<CInstance*>(object) : nullptr;
}

TVObjectBase* FunctionObject(const VMExecFrame* frame) { return frame->code ? frame->code->GetFunctionObject() : nullptr; }

// Member `id` of an object as the outer-scope chain reads it: a slot, or a map member.
RValue* MemberAt(TVObjectBase* object, int32_t id) {
    // The unsigned comparison turns a negative id away from the slots too, as -1 becomes
    // 4294967295.
    if (object->slots && uint32_t(id) < object->slotCount) return &object->slots[id];
    return object->FindMember(id);
}

// Null for a null object, a missing member or one that holds no object, so that lookups can be
// nested without checks between them.
TVObjectBase* ObjectMember(TVObjectBase* object, int32_t id) {
    const RValue* member = object ? MemberAt(object, id) : nullptr;
    return member && Value_Kind(member) == VALUE_OBJECT ? member->object : nullptr;
}

// The cell that scope -13 names: an argument of the running call (levels 0) or a member of the
// frame that the locals object's outer scope leads to; null for a broken chain.
RValue* OuterCell(const VMExecFrame* frame, int32_t id) {
    // The id packs two numbers: 0x0203 is slot 3 at 2 levels. The walk then takes two poolPrevious
    // links from the locals, goes to member 0 of that scope, to member 1 of the object found
    // there, and reads slot 3 of that.
    const int32_t slot = id & 0xff;
    const int32_t levels = (id >> 8) & 0xff;
    if (levels == 0) return slot < frame->argumentCount ? &frame->arguments[slot] : nullptr;
    TVObjectBase* scope = frame->locals;
    for (int32_t i = 0; i < levels && scope; ++i) scope = scope->poolPrevious;
    TVObjectBase* holder = ObjectMember(ObjectMember(scope, 0), 1);
    return holder ? MemberAt(holder, slot) : nullptr;
}

// The argument slot that scope -15 names, and the element index to use in it; null when the id
// is no argument variable or the slot lies outside the call's arguments.
RValue* ArgumentCell(const VMExecFrame* frame, const VariableAccess& access, int32_t* index, bool* outside) {
    const int32_t argument = Variable_BuiltIn_Find("argument");
    const int32_t first = Variable_BuiltIn_Find("argument0");
    int32_t slot;
    *outside = false;
    // argument[3] names slot 3 and leaves no element index, while argument3[2] names slot 3 and
    // element 2 of the array held there.
    if (access.id == argument) {
        slot = access.index;
        *index = ARRAY_NO_INDEX;
    } else if (first >= 0 && access.id >= first && access.id < first + 16) {
        slot = access.id - first;
        *index = access.index;
    } else {
        return nullptr;
    }
    // With 2 arguments passed, slot 2 is already outside. The flag tells this case apart from an
    // id that is no argument variable, for which null comes back as well.
    if (slot < 0 || slot >= frame->argumentCount) {
        *outside = true;
        return nullptr;
    }
    return &frame->arguments[slot];
}

// What a stack-top target (scope -9) names; null after a report, or quietly for an undefined or
// unset target while bad references are ignored.
TVObjectBase* StackTopObject(const VMExecFrame* frame, const VariableAccess& access) {
    const RValue* target = &access.target;
    switch (Value_Kind(target)) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: {
        // A number stands for the first match found, so a read through it yields one instance's
        // value even where several would match.
        const int32_t n = Value_ToInt32(target);
        if (TVObjectBase* found = Instance_FindFirstOfObject(frame->self, frame->other, n)) return found;
        Error_Report("Unable to find instance for object index %d", n);
        return nullptr;
    }
    case VALUE_OBJECT:
    case VALUE_PTR:
        // The pointer is handed on as it is and may be null; ReadVariable then reads undefined.
        return static_cast<TVObjectBase*>(target->ptr);
    case VALUE_UNDEFINED:
    case VALUE_UNSET: {
        if (VM_BadReferencesIgnored) return nullptr;
        char text[1024];
        std::snprintf(text, sizeof text, "Variable %s.%s(%d, %d) cannot be resolved.", "<undefined>",
                      VariableName(TARGET_SELF, access.id), access.id, access.index);
        // An unset target raises a reference error, while an undefined one takes the ordinary
        // report with the same text.
        if (Value_Kind(target) == VALUE_UNSET)
            JS_ThrowReferenceError(text);
        else
            Error_Report("%s", text);
        return nullptr;
    }
    default: {
        const int32_t n = Value_ToInt32(target);
        if (TVObjectBase* found = Instance_FindFirstOfObject(frame->self, frame->other, n)) return found;
        Error_Report("Unable to get object for index %d\n", n);
        return nullptr;
    }
    }
}

// A keyed read (scope -10) of a container value.
bool ReadKeyed(const VMExecFrame* frame, VariableAccess& access, RValue* result) {
    RValue* container = &access.target;
    const RValue* key = &access.key;
    // Arrays are read by number, so a key of 2.0 reads element 2.
    if (Value_Kind(container) == VALUE_ARRAY)
        return Array_GetElement(result, container, frame->self, Value_ToInt32(key), false, false);
    if (Value_Kind(container) == VALUE_UNDEFINED || Value_Kind(container) == VALUE_UNSET) {
        char text[1024];
        std::snprintf(text, sizeof text, "Variable %s.%s(%d, %d) cannot be resolved.", "<undefined>",
                      VariableName(TARGET_SELF, access.id), access.id, access.index);
        if (Value_Kind(container) == VALUE_UNSET) JS_ThrowReferenceError(text);
        else Error_Report("%s", text);
        // Where the report returns, the read still counts as done, so that VM_PushVariable has an
        // undefined to push.
        Value_Free(result);
        *result = VM_Undefined();
        return true;
    }
    TVObjectBase* object = nullptr;
    if (Value_Kind(container) == VALUE_OBJECT || Value_Kind(container) == VALUE_PTR) {
        object = static_cast<TVObjectBase*>(container->ptr);
    } else {
        object = Instance_FindFirstOfObject(frame->self, frame->other, Value_ToInt32(container));
        if (!object) {
            Error_Report("Unable to get object for index %d\n", Value_ToInt32(container));
            return false;
        }
    }
    if (!object) return false;
    // An object of class Array gets the key unconverted; other objects are looked up by the key's
    // text.
    if (object->className && std::strcmp(object->className, "Array") == 0) {
        JSObject_GetValue(container, key, result);
    } else {
        RValue name;
        Value_InitUnset(&name);
        JS_ToString(&name, key);
        const char* text = Value_Kind(&name) == VALUE_STRING && name.str && name.str->text ? name.str->text : "";
        JS_GetWithAccessor(object, result, text);
        // The text points into the string that name holds, so name is freed only after the lookup.
        Value_Free(&name);
    }
    // A missing property has to read as undefined: an unset result would make VM_PushVariable
    // report a variable not set before reading.
    if (Value_Kind(result) == VALUE_UNSET) *result = VM_Undefined();
    return true;
}

// Reads the variable into result (a live value); false when the read failed.
bool ReadVariable(VMExecFrame* frame, VariableAccess& access, RValue* result) {
    const int32_t scope = access.scope;
    const int32_t id = access.id;
    switch (scope) {
    case TARGET_SELF:
    case TARGET_OTHER: {
        TVObjectBase* object = scope == TARGET_SELF ? frame->self : frame->other;
        return object && Variable_GetValue(object, id, access.index, result, access.asReference, access.grow);
    }
    case TARGET_NOONE:
        // No lookup is made for this target; the flag picks the text about a missing instance in
        // VM_PushVariable.
        Variable_InstanceNotFound = true;
        return false;
    case TARGET_GLOBAL:
        return Variable_Global_GetValue(id, access.index, result, access.asReference, access.grow);
    case kScopeBuiltin:
        // The order of the tests decides who owns the id: a global first, then self for ids below
        // the instance count or above 9999, and the built-in table for those between.
        if (Variable_IsGlobalVar(id)) return Variable_Global_GetValue(id, access.index, result, access.asReference, access.grow);
        if (id < Variable_BuiltIn_InstanceCount() || id > kLastBuiltinId)
            return frame->self && Variable_GetValue(frame->self, id, access.index, result, access.asReference, access.grow);
        return Variable_BuiltIn_Get(AsInstance(frame->self), id, access.index, result);
    case kScopeLocal: {
        TVObjectBase* locals = frame->locals;
        if (!locals) return false;
        RValue* cell = locals->GetOrAddMember(id);
        // A reference needs an array to refer into, so a cell that holds anything else loses its
        // value to a new array. The barrier tells the collector that the locals now hold that
        // array.
        if (access.asReference && Value_Kind(cell) != VALUE_ARRAY) {
            GCOwnerScope owner(locals);
            Value_Free(cell);
            Value_InitArray(cell, Array_Create());
            GC_WriteBarrier(locals, cell->array, cell);
        }
        return Array_GetElement(result, cell, locals, access.index, access.asReference, access.grow);
    }
    case kScopeLocalOrSelf:
        if (id >= kFirstGameVariable && frame->locals) {
            // FindMember adds nothing, so a name that is no local leaves the locals as they are. A
            // missing or unset local falls through to self.
            if (RValue* cell = frame->locals->FindMember(id);
                cell && Array_GetElement(result, cell, frame->locals, access.index, access.asReference, access.grow) &&
                Value_Kind(result) != VALUE_UNSET)
                return true;
        }
        return frame->self && Variable_GetValue(frame->self, id, access.index, result, access.asReference, access.grow);
    case kScopeStackTop: {
        TVObjectBase* object = StackTopObject(frame, access);
        // Whether the target was reported, ignored or a null object, the read counts as done and
        // pushes undefined.
        if (!object) {
            *result = VM_Undefined();
            return true;
        }
        return Variable_GetValue(object, id, access.index, result, access.asReference, access.grow);
    }
    case kScopeKeyed:
        return ReadKeyed(frame, access, result);
    case kScopeOuter: {
        const RValue* cell = OuterCell(frame, id);
        if (!cell) return false;
        Value_Assign(result, cell);
        return true;
    }
    case kScopeNever:
        // Nothing is read, so the result stays unset and VM_PushVariable reports the variable as
        // not set.
        return true;
    case kScopeArguments: {
        int32_t index = ARRAY_NO_INDEX;
        bool outside = false;
        RValue* cell = ArgumentCell(frame, access, &index, &outside);
        // An argument that the caller did not pass reads as undefined instead of failing.
        if (outside) {
            Value_Free(result);
            *result = VM_Undefined();
            return true;
        }
        return cell && Array_GetElement(result, cell, nullptr, index, false, false);
    }
    case kScopeStatic: {
        // Statics are members of the running code's function object, so the read fails when the
        // code has none.
        TVObjectBase* function = FunctionObject(frame);
        return function && Variable_GetValue(function, id, access.index, result, access.asReference, access.grow);
    }
    default: {
        // All, the object indices, instance ids and the other negative targets.
        if (Variable_GetOnTargetNoReport(scope, id, access.index, result, access.asReference, access.grow)) return true;
        // An index error or a missing instance is left to VM_PushVariable, which tests the same
        // flags; this text covers failures that set neither.
        if (!Array_IndexError.set && !Variable_InstanceNotFound) {
            VM_Error(frame, "Unable to find any instance for object index '%d' name '%s'", scope,
                     Variable_TargetDisplayName(frame->self, frame->other, scope, id));
            return true;
        }
        return false;
    }
    }
}

// A stack value in its RValue form, from the pop's type 2; false for a type that holds none.
bool ValueFromStack(uint32_t type, bool intoVariable, const uint8_t* at, RValue* value) {
    switch (type) {
    case TYPE_DOUBLE:
        Value_InitReal(value, Bytecode_Load<double>(at));
        return true;
    case TYPE_INT32:
        Value_InitReal(value, Bytecode_Load<int32_t>(at));
        return true;
    case TYPE_INT64:
        // A real holds whole numbers exactly only up to 2 to the power 53: 9007199254740993 would
        // turn into 9007199254740992. A value bound for a variable by the usual form of pop
        // therefore stays an int64.
        if (intoVariable)
            Value_InitInt64(value, Bytecode_Load<int64_t>(at));
        else
            Value_InitReal(value, double(Bytecode_Load<int64_t>(at)));
        return true;
    case TYPE_BOOL:
        Value_InitBool(value, Bytecode_Load<int32_t>(at) != 0);
        return true;
    case TYPE_VARIABLE:
        *value = VM_LoadValue(at);
        return true;
    case TYPE_STRING: {
        // The pointer moves over without its count being raised, so value takes on the stack's own
        // reference and the caller must free it once.
        auto* record = Bytecode_Load<CountedString*>(at);
        value->str = record;
        value->flags = 0;
        value->kind = VALUE_STRING;
        return true;
    }
    default:
        return false;
    }
}

// Writes the value; false when the store failed.
bool WriteVariable(VMExecFrame* frame, VariableAccess& access, const RValue* value) {
    // True also stands for a store that was refused and already reported here; DoPop adds its own
    // report only after false.
    const int32_t scope = access.scope;
    const int32_t id = access.id;
    switch (scope) {
    case TARGET_SELF:
    case TARGET_OTHER: {
        TVObjectBase* object = scope == TARGET_SELF ? frame->self : frame->other;
        return object && Variable_SetValue(object, id, access.index, value);
    }
    case TARGET_GLOBAL:
        Variable_Global_SetValue(id, access.index, value);
        return true;
    case kScopeBuiltin:
        if (Variable_IsGlobalVar(id)) {
            Variable_Global_SetValue(id, access.index, value);
            return true;
        }
        if (id < Variable_BuiltIn_InstanceCount() || id > kLastBuiltinId)
            return frame->self && Variable_SetValue(frame->self, id, access.index, value);
        // A built-in that cannot be set gets its own text here, and the true that follows keeps
        // DoPop from adding the general one.
        if (!Variable_BuiltIn_IsSettable(id)) {
            Error_Report("unable to set built in variable %s\n", Variable_BuiltIn_GetName(id));
            return true;
        }
        return Variable_BuiltIn_Set(AsInstance(frame->self), id, access.index, value);
    case kScopeLocal:
        // Without a locals object the value is dropped and the store still counts as done.
        if (frame->locals) {
            GCOwnerScope owner(frame->locals);
            Array_SetValue(frame->locals->GetOrAddMember(id), value, frame->locals, access.index);
        }
        return true;
    case kScopeLocalOrSelf:
        if (Variable_IsGlobalVar(id)) {
            Variable_Global_SetValue(id, access.index, value);
            return true;
        }
        return frame->self && Variable_SetValue(frame->self, id, access.index, value);
    case kScopeStackTop: {
        const RValue* target = &access.target;
        switch (Value_Kind(target)) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_REF:
            return Variable_SetOnTarget(Value_ToInt32(target), id, access.index, value);
        case VALUE_OBJECT:
        case VALUE_PTR:
            // A null object answers false, so DoPop reports the failed store.
            return target->ptr && Variable_SetValue(static_cast<TVObjectBase*>(target->ptr), id, access.index, value);
        default:
            if (!VM_BadReferencesIgnored)
                Error_Report("Variable %s.%s(%d, %d) cannot be resolved.", "<undefined>", VariableName(TARGET_SELF, id),
                             id, access.index);
            return true;
        }
    }
    case kScopeKeyed: {
        RValue* container = &access.target;
        if (Value_Kind(container) == VALUE_ARRAY) {
            Array_SetValue(container, value, frame->self, Value_ToInt32(&access.key));
            return true;
        }
        if (Value_Kind(container) == VALUE_OBJECT && container->object) {
            RValue name;
            Value_InitUnset(&name);
            if (JS_ToString(&name, &access.key) != JS_DONE || Value_Kind(&name) != VALUE_STRING) {
                Value_Free(&name);
                Error_Report("could not convert array-style access key to a string");
                return true;
            }
            const char* text = name.str && name.str->text ? name.str->text : "";
            // The member is looked up first because one that holds an accessor pair needs its
            // store handed to Accessor_Set. JS_Put takes the rest, including names for which no id
            // is found.
            const int32_t memberId = Variable_Find(text);
            const RValue* member = memberId >= 0 ? container->object->FindMember(memberId) : nullptr;
            if (member && Value_Kind(member) == VALUE_OBJECT && member->object &&
                member->object->objectKind == OBJECT_KIND_ACCESSOR_PAIR)
                Accessor_Set(container->object, value, member);
            else
                JS_Put(container->object, value, text, false);
            // As in the keyed read, text points into name, which must therefore live until the
            // store is done.
            Value_Free(&name);
            return true;
        }
        if (!VM_BadReferencesIgnored)
            Error_Report("Variable %s[%s](%d, %d) cannot be resolved.", "<undefined>", VariableName(TARGET_SELF, id), id,
                         access.index);
        return true;
    }
    case kScopeOuter: {
        RValue* cell = OuterCell(frame, id);
        if (!cell) {
            // The text shows slot and levels apart: id 0x0203 prints as '3 / 2'.
            VM_Error(frame, "Unable to find any instance for argument scope '%d / %d'", id & 0xff, (id >> 8) & 0xff);
            return true;
        }
        Value_Assign(cell, value);
        return true;
    }
    case kScopeArguments: {
        int32_t index = ARRAY_NO_INDEX;
        bool outside = false;
        RValue* cell = ArgumentCell(frame, access, &index, &outside);
        // Null covers both an id that is no argument variable and a slot past those passed: a
        // store, unlike a read, fails in either case.
        if (!cell) return false;
        Array_SetValue(cell, value, nullptr, index);
        return true;
    }
    case kScopeStatic: {
        TVObjectBase* function = FunctionObject(frame);
        if (!function) return false;
        GCOwnerScope owner(function);
        Array_SetValue(function->GetOrAddMember(id), value, function, access.index);
        return true;
    }
    // These scopes take no store and go straight to the report at the end.
    case TARGET_ALL:
    case TARGET_NOONE:
    case -11:
    case -12:
    case kScopeNever:
        break;
    default:
        if (scope >= 0) return Variable_SetOnTarget(scope, id, access.index, value);
        // Scopes from -17 down share the invalid-object report below; an unlisted one above -16
        // answers false and leaves the wording to DoPop.
        if (scope > kScopeStatic) return false;
        break;
    }
    VM_Error(frame, "Pop :: Execution Error - Variable references invalid object (%d).%s", scope, VariableName(scope, id));
    return true;
}

// The bool that a delete pushes for a local: whether the member is undefined.
// The answer of a delete: a local reads as deleted once undefined; a struct's member is removed
// by the struct's own delete hook, whose answer is kept.
int32_t DeleteResult(const VMExecFrame* frame, const VariableAccess& access) {
    if (access.scope == kScopeStackTop || access.scope == kScopeKeyed) {
        if (Value_Kind(&access.target) == VALUE_UNSET) JS_ThrowReferenceError("Cannot find variable to delete");
        // Only a keyed delete on an object removes something; a stack-top target or another
        // container answers 0.
        if (access.scope != kScopeKeyed || Value_Kind(&access.target) != VALUE_OBJECT || !access.target.object) return 0;
        RValue name, answer;
        Value_InitUnset(&name);
        Value_InitUnset(&answer);
        // A key that has no text form names no member, so the answer is 0 without a report.
        if (JS_ToString(&name, &access.key) != JS_DONE || Value_Kind(&name) != VALUE_STRING) {
            Value_Free(&name);
            return 0;
        }
        JS_DeleteThroughChain(access.target.object, &answer, name.str && name.str->text ? name.str->text : "", false);
        Value_Free(&name);
        const int32_t truth = Value_ToBool(&answer);
        Value_Free(&answer);
        return truth;
    }
    if (access.scope != kScopeLocal || !frame->locals) return 0;
    // An absent member answers 0 and one that holds undefined answers 1; the lookup itself changes
    // nothing.
    const RValue* member = frame->locals->FindMember(access.id);
    return member && Value_Kind(member) == VALUE_UNDEFINED;
}

}  // namespace

// Passes intoVariable as true, so an int64 stays an int64 here.
bool VM_TypedValue(uint32_t type, const uint8_t* at, RValue* value) { return ValueFromStack(type, true, at, value); }

// Reads the value into a local result and writes the stack only once that worked, so each failure
// returns the sp that was passed in.
uint8_t* VM_PushVariable(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExecFrame* frame) {
    VariableAccess access;
    uint8_t* rest = VM_TakeAccess(word, sp, operand, true, frame, &access);
    if (!rest) return sp;
    // Stack-top and keyed reads put their result where the consumed values lay.
    uint8_t* slot = rest - sizeof(RValue);
    RValue result;
    Value_InitUnset(&result);
    // Both flags are shared and may still be set from an earlier access, which would pick the
    // wrong text for a failure here.
    Variable_InstanceNotFound = false;
    Array_IndexError.set = false;
    // This entry must be popped exactly once on either way out, the normal one or the thrown one.
    GC_PushOwner(nullptr);
    bool ok;
    try {
        ok = ReadVariable(frame, access, &result);
    } catch (...) {
        // An exception leaves through here, so the owner entry, the result and the access are
        // released by hand before it travels on.
        GC_PopOwners(1);
        Value_Free(&result);
        VM_ReleaseAccess(&access);
        throw;
    }
    GC_PopOwners(1);
    VM_ReleaseAccess(&access);
    // A quiet error during the read has ended the run: the result is dropped, nothing is pushed
    // and no further report is made.
    if (frame->stopped) {
        Value_Free(&result);
        return sp;
    }
    if (ok && Value_Kind(&result) != VALUE_UNSET) [[likely]] {
        // The reference that result holds passes to the stack slot, so result must not be freed on
        // this path.
        VM_StoreValue(slot, result);
        return slot;
    }
    const char* name = VariableName(access.scope, access.id);
    // The access itself worked but left the result unset, as scope -14 does.
    if (ok) {
        VM_Error(frame, "Variable %s.%s(%d, %d) not set before reading it.",
                 Variable_TargetDisplayName(frame->self, frame->other, access.scope, access.id), name, access.id,
                 access.index);
        return sp;
    }
    if (!ok) {
        Value_Free(&result);
        // The most exact cause wins: an index out of range, then a missing instance, then the
        // general text for the rest.
        if (Array_IndexError.set)
            VM_Error(frame, "Push :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)",
                     Array_IndexError.index, Array_IndexError.length, access.scope, name, access.id, access.index);
        else if (Variable_InstanceNotFound)
            VM_Error(frame, "Unable to find any instance for object index '%d' name '%s'", access.scope,
                     Variable_TargetDisplayName(frame->self, frame->other, access.scope, access.id));
        else
            VM_Error(frame, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", ScopeForText(frame, access.scope), name,
                     access.id, access.index);
        return sp;
    }
    return sp;
}

uint8_t* DoPop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExecFrame* frame) {
    const uint32_t type1 = Bytecode_Type1(word);
    const uint32_t type2 = Bytecode_Type2(word);
    if (type1 == TYPE_SHORT) return VM_PopSwap(word, sp, frame);
    if (type1 != TYPE_VARIABLE && type1 != TYPE_INT32) {
        VM_Error(frame, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    // With a type 1 of variable the access items lie on top and the value beneath them. With int32
    // the value lies on top and is stepped over before the access is taken.
    const bool valueOnTop = type1 == TYPE_INT32;
    const uint32_t valueSize = VM_ItemSize(type2);
    if (valueOnTop && (type2 == TYPE_DELETE || type2 == TYPE_UNSET)) {
        VM_Error(frame, "Pop :: Execution Engine");
        return sp;
    }
    uint8_t* valueAt = sp;
    if (valueOnTop) {
        if (!VM_CanPop(frame, sp, valueSize)) return sp;
        sp += valueSize;
    }
    VariableAccess access;
    uint8_t* rest = VM_TakeAccess(word, sp, operand, false, frame, &access);
    // Both answers are the sp passed in: valueAt still holds it where sp has moved past the value.
    if (!rest) return valueOnTop ? valueAt : sp;
    if (type2 == TYPE_DELETE) {
        const int32_t truth = DeleteResult(frame, access);
        VM_ReleaseAccess(&access);
        // A delete leaves its int32 answer on the stack, in the 4 bytes below what remains, where
        // a store leaves nothing.
        rest -= 4;
        Bytecode_Store(rest, truth);
        return rest;
    }
    if (!valueOnTop) {
        valueAt = rest;
        // The value lies under the access items, so its size can be checked only after they are
        // taken; the access must then be released on failure.
        if (!VM_CanPop(frame, rest, valueSize)) {
            VM_ReleaseAccess(&access);
            return sp;
        }
        rest += valueSize;
    }
    RValue value;
    if (type2 == TYPE_UNSET) {
        Value_InitUnset(&value);
    } else if (!ValueFromStack(type2, type1 == TYPE_VARIABLE, valueAt, &value)) {
        VM_ReleaseAccess(&access);
        VM_Error(frame, "Pop :: Execution Engine");
        return sp;
    }
    if (access.asReference) value.flags &= ~2u;
    // Cleared so that an index error left by an earlier access is not blamed on this store.
    Array_IndexError.set = false;
    bool ok;
    try {
        ok = WriteVariable(frame, access, &value);
    } catch (...) {
        // The store did not finish, but the value and the access are still this handler's to
        // release before the exception goes on.
        Value_Free(&value);
        VM_ReleaseAccess(&access);
        throw;
    }
    // WriteVariable takes the value as const, so the reference that came off the stack is given up
    // here whether or not the store worked.
    Value_Free(&value);
    VM_ReleaseAccess(&access);
    // A run already ended by a quiet error gets no second report.
    if (!ok && !frame->stopped) {
        const char* name = VariableName(access.scope, access.id);
        if (Array_IndexError.set)
            VM_Error(frame, "Pop :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)",
                     Array_IndexError.index, Array_IndexError.length, access.scope, name, access.id, access.index);
        else
            VM_Error(frame, "Pop :: Execution Error - Variable set failed %s - read only variable?", name);
    }
    // The value and its access items stay popped even after a failed store.
    return rest;
}

uint8_t* DoPushLocalFast(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExecFrame* frame) {
    // Everything but a whole local without references (elements, references to elements, an unset
    // member, counted values) takes the general path and its reports.
    if (uint8_t* pushed = VM_PushLocalQuick(frame, frame->locals, Bytecode_Load<uint32_t>(operand), sp)) [[likely]]
        return pushed;
    // Starts over from the same sp and operand, which relies on the quick path having changed
    // nothing when it returns null.
    return VM_PushVariable(word, sp, operand, frame);
}

// Pops a value into a local by the cheapest way that fits: the quick path, then a plain copy into
// the cell, then Array_SetValue. The owner is the locals object whatever scope the operand or the
// stack gives.
uint8_t* DoPopLocalFast(uint32_t, uint8_t* sp, const uint8_t* operand, VMExecFrame* frame) {
    const uint32_t reference = Bytecode_Load<uint32_t>(operand);
    if (uint8_t* popped = VM_PopLocalQuick<true>(frame, frame->locals, frame->base, reference, sp)) [[likely]]
        return popped;
    uint8_t* at = sp;
    int32_t index = ARRAY_NO_INDEX;
    // The index lies on top, then the scope, then the value: a reference with neither flag set has
    // 4 + 4 = 8 bytes before the value.
    const uint32_t popped = ((reference & VARIABLE_NO_INDEX) ? 0 : 4) + ((reference & VARIABLE_SCOPE_IN_WORD) ? 0 : 4);
    // The whole run is checked at once before the first load, so a stack that is too short is left
    // as it was.
    if (!VM_CanPop(frame, at, popped + sizeof(RValue))) return sp;
    if (!(reference & VARIABLE_NO_INDEX)) {
        index = Bytecode_Load<int32_t>(at);
        at += 4;
    }
    // The scope item is stepped over unread, since this handler stores into the locals anyway.
    if (!(reference & VARIABLE_SCOPE_IN_WORD)) at += 4;
    RValue value = VM_LoadValue(at);
    if (reference & VARIABLE_AS_REFERENCE) value.flags &= ~2u;
    // Without a locals object there is nowhere to store, yet the value is still popped and freed
    // below.
    if (TVObjectBase* locals = frame->locals) {
        RValue* cell = VM_LocalCell<true>(frame, locals, int32_t(reference & VARIABLE_ID_MASK));
        // A plain number into a cell that holds no counted value or property: the store is a copy.
        if (index == ARRAY_NO_INDEX && !Value_IsCounted(value.kind) && Value_Kind(&value) != VALUE_PTR &&
            !Value_IsCounted(cell->kind) && Value_Kind(cell) != VALUE_PTR) {
            *cell = value;
            // No Value_Free is needed on this way out, as the value holds no reference to give up.
            return at + sizeof(RValue);
        }
        GCOwnerScope owner(locals);
        try {
            Array_SetValue(cell, &value, locals, index);
        } catch (...) {
            // Frees the popped value before the exception goes on, as the free after the store is
            // then never reached.
            Value_Free(&value);
            throw;
        }
    }
    Value_Free(&value);
    return at + sizeof(RValue);
}
