/*
 * Implements the script builtins for bound methods and weak references and gathers them in one
 * table, exposed through Math_MethodBuiltins. MethodOf and WeakRefOf turn a script value into a
 * typed pointer or null, and a value of another kind leaves the builtin's result untouched.
 * method_call picks a run of array elements and hands it to VM_CallValue. weak_ref_create links a
 * CWeakRef to its target, and the two alive checks later go by whether that target pointer is
 * null.
 */
#include "functions/MathBuiltins.h"

#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/code/VMCall.h"
#include "runtime/values/Value.h"
#include "runtime/objects/WeakRef.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The kind is tested before object is read, and the object's own type before the cast, so callers
// need only a null check.
const CScriptRef* MethodOf(const RValue& value) {
    if (Value_Kind(&value) != VALUE_OBJECT || !value.object || !TVObjectBase::IsMethod(value.object)) return nullptr;
    return static_cast<const CScriptRef*>(value.object);
}

const CWeakRef* WeakRefOf(const RValue& value) {
    if (Value_Kind(&value) != VALUE_OBJECT || !value.object || value.object->objectKind != OBJECT_KIND_WEAKREF)
        return nullptr;
    return static_cast<const CWeakRef*>(value.object);
}

void method_get_index(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (MethodOf(args[0])) Value_SetReal(&result, Method_GetIndex(&args[0]));
}

// An instance is handed back as its numeric id, other objects as themselves. A method whose
// boundSelf holds no object sets no result.
void method_get_self(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CScriptRef* method = MethodOf(args[0]);
    if (!method || Value_Kind(&method->boundSelf) != VALUE_OBJECT || !method->boundSelf.object) return;
    TVObjectBase* self = method->boundSelf.object;
    if (TVObjectBase::IsInstance(self)) {
        Value_SetReal(&result, static_cast<CInstance*>(self)->id);
    } else {
        Value_SetObject(&result, self);
    }
}

// Calls the method with a run of the array's own elements (not copies) as its arguments. An offset
// past either end is brought back inside the array, so the run never starts outside it.
void method_call(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    if (argc < 2) return;
    if (args[1].kind != VALUE_ARRAY) {  // the whole kind word: no flag bits either
        Error_Report("method_call : argument 1 must be an array");
        return;
    }
    RefDynamicArrayOfRValue* array = args[1].array;
    const int64_t length = array ? array->length : 0;
    const int64_t offset = argc > 2 ? Value_GetArgInt32(args, 2) : 0;
    int64_t count = argc > 3 ? Value_GetArgInt32(args, 3) : length;
    // A negative offset counts from the end: with 5 elements, -2 gives start 3. The cap at length
    // turns offset 7 into 5, which leaves a forward run empty.
    int64_t start = std::min(offset < 0 ? offset + length : offset, length);
    int64_t step = 1;
    if (length == 0) {
        count = 0;
    } else if (count >= 0) {
        // Offset -9 on 5 elements arrives here as -4 and is raised to 0. The count is then cut to
        // what remains, so start 3 with count 5 takes 2 elements.
        start = std::max<int64_t>(start, 0);
        count = std::min(count, length - start);
    } else {
        // A negative count walks backwards, so start must be an existing element. From start 4,
        // count -3 takes items 4, 3 and 2; from start 1 it takes only 1 and 0, hence start + 1.
        start = std::clamp<int64_t>(start, 0, length - 1);
        count = start + count < 0 ? start + 1 : -count;
        step = -1;
    }

    std::vector<RValue*> run(size_t(std::max<int64_t>(count, 0)));
    for (int64_t i = 0; i < count; ++i) run[size_t(i)] = &array->items[start + i * step];
    VM_CallValue(self, other, result, int(run.size()), args[0], run.data());
}

void weak_ref_create(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (argc != 1) {
        Error_Report("incorrect number of arguments to weak_ref_create");
        return;
    }
    if (Value_Kind(&args[0]) != VALUE_OBJECT || !args[0].object) {
        Error_Report("invalid argument passed to weak_ref_create");
        return;
    }
    TVObjectBase* target = args[0].object;
    CWeakRef* weak = new CWeakRef();
    // The link is made in both directions: the weak reference points at the target, and the target
    // lists the weak reference among its referrers.
    weak->SetTarget(target);
    target->AddWeakReferrer(weak);
    Value_SetObject(&result, weak);
}

void weak_ref_alive(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (argc != 1) {
        Error_Report("incorrect number of arguments to weak_ref_alive");
        return;
    }
    if (const CWeakRef* weak = WeakRefOf(args[0])) Value_SetBool(&result, weak->target != nullptr);
}

// Whether any weak reference of a run of the array is alive; undefined as soon as the run holds
// anything else. A negative offset shortens the run from the front.
void weak_ref_any_alive(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (argc < 1 || argc > 3) {
        Error_Report("incorrect number of arguments to weak_ref_any_alive");
        return;
    }
    if (Value_Kind(&args[0]) != VALUE_ARRAY) {
        Error_Report("first argument to weak_ref_any_alive is not an array");
        return;
    }
    const RefDynamicArrayOfRValue* array = args[0].array;
    if (!array || !array->items) {
        Error_Report("array passed to weak_ref_any_alive is invalid");
        return;
    }
    const int64_t n = array->length;
    const int64_t offset = argc > 1 ? Value_GetArgInt32(args, 1) : 0;
    const int64_t length = argc > 2 ? Value_GetArgInt32(args, 2) : n;
    const int64_t first = std::max<int64_t>(offset, 0);
    if (first >= n) return;
    // With 5 elements, offset -1 and length 3 scan items 0 and 1. Offset 3 and length 4 would pass
    // the end, so the count becomes 5 - 3 = 2.
    const int64_t count = length + offset < n ? length + std::min<int64_t>(offset, 0) : n - first;
    if (count <= 0) return;

    bool alive = false;
    for (int64_t i = first; i < first + count; ++i) {
        const CWeakRef* weak = WeakRefOf(array->items[i]);
        // The scan goes on after a live reference is found, because a later element of another
        // kind must still leave the result unset.
        if (!weak) return;
        alive = alive || weak->target;
    }
    Value_SetBool(&result, alive);
}

// The last field is the argument count; -1 marks the entries that accept a varying number and look
// at argc themselves.
constexpr BuiltinFunctionRecord kMethodBuiltins[] = {
    {"method", Method_Builtin, 2},
    {"method_get_index", method_get_index, 1},
    {"method_get_self", method_get_self, 1},
    {"method_call", method_call, -1},
    {"weak_ref_create", weak_ref_create, 1},
    {"weak_ref_alive", weak_ref_alive, 1},
    {"weak_ref_any_alive", weak_ref_any_alive, -1},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Math_MethodBuiltins{kMethodBuiltins};
