#include "functions/VariableClone.h"

#include "runtime/values/Array.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/values/Conversions.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/values/MathEpsilon.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/values/ScopedValue.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/values/Value.h"
#include "runtime/values/ValueCompare.h"
#include "runtime/code/VariableAccess.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace {

// Keys match as script comparisons match them, which for arrays and structs is by identity.
struct ValueHash {
    size_t operator()(const RValue& value) const { return static_cast<uint32_t>(Value_Hash(&value)); }
};
struct ValueEqual {
    bool operator()(const RValue& a, const RValue& b) const {
        return Value_Compare(&a, &b, Math_GetEpsilon(), false) == VALUE_COMPARE_EQUAL;
    }
};

// Source container -> its clone, for one clone call. Both sides are bit copies that hold no
// reference: the sources are held by the value being cloned, the clones by the result being built,
// and no collection runs while a clone is under way.
using ClonedValueMap = std::unordered_map<RValue, RValue, ValueHash, ValueEqual>;

// A script may ask for any depth; the map is reserved for no more containers than this.
constexpr double kMostReserved = 1024;

// What a cloned element or member starts as, and keeps when its source has no copy.
class ClonedPart : public ScopedValue {
public:
    ClonedPart() { get()->kind = VALUE_UNDEFINED; }
};

bool IsMethodBoundTo(const RValue* value, const TVObjectBase* self) {
    if (Value_Kind(value) != VALUE_OBJECT || !value->object || !TVObjectBase::IsMethod(value->object)) return false;
    const RValue& bound = static_cast<const CScriptRef*>(value->object)->boundSelf;
    return Value_Kind(&bound) == VALUE_OBJECT && bound.object == self;
}

class Cloner {
public:
    explicit Cloner(double depth) {
        if (depth > 0) map_.reserve(static_cast<size_t>(depth < kMostReserved ? depth : kMostReserved));
    }

    void Clone(RValue* result, const RValue* source, double depth) {
        const uint32_t kind = Value_Kind(source);
        if (kind == VALUE_ARRAY || kind == VALUE_OBJECT) {
            if (const auto known = map_.find(*source); known != map_.end()) {
                Value_Assign(result, &known->second);
                return;
            }
        }
        switch (kind) {
        case VALUE_UNSET:
            Error_Report("STRING argument is unset");
            return;
        case VALUE_VEC3:
        case VALUE_VEC4:
        case VALUE_VEC44:
        case VALUE_ACCESSOR:
        case VALUE_NULL:
        case VALUE_ITERATOR:
            return;
        case VALUE_ARRAY:
            if (depth > 0 && source->array) return CloneArray(result, source, depth);
            break;
        case VALUE_OBJECT:
            if (depth > 0 && source->object) return CloneStruct(result, source, depth);
            break;
        default:
            break;
        }
        Value_Assign(result, source);
    }

private:
    void CloneArray(RValue* result, const RValue* source, double depth) {
        const RefDynamicArrayOfRValue* from = source->array;
        RefDynamicArrayOfRValue* copy = Array_Create();
        copy->owner = Code_CurrentSelf;
        RValue cloneValue;
        Value_InitArray(&cloneValue, copy);
        // The result takes the one reference that the new array comes with.
        Value_Free(result);
        *result = cloneValue;
        map_.emplace(*source, cloneValue);
        // From the end, so that the first store sizes the array once.
        for (int32_t n = from->length - 1; n >= 0; --n) {
            ClonedPart element;
            Clone(element.get(), from->ItemAt(n), depth - 1);
            Array_SetElement(&cloneValue, element.get(), Code_CurrentSelf, n);
        }
    }

    void CloneStruct(RValue* result, const RValue* source, double depth) {
        TVObjectBase* from = source->object;
        TVObjectBase* copy = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        RValue cloneValue;
        Value_InitObject(&cloneValue, copy);
        Struct_InitPlainObject(&cloneValue);
        copy->className = from->className;
        copy->prototype = from->prototype;
        if (copy->prototype) GC_WriteBarrier(copy, copy->prototype);
        Value_Assign(result, &cloneValue);
        map_.emplace(*source, cloneValue);
        if (!from->members) return;
        from->members->ForEach([&](TVObjectBase::MemberMap::Element& member) {
            const RValue* value = member.value;
            if (IsMethodBoundTo(value, from)) {
                RValue rebound;
                Value_InitObject(&rebound, Method_CloneBound(static_cast<CScriptRef*>(value->object), copy));
                Variable_SetValue(copy, member.key, ARRAY_NO_INDEX, &rebound);
            } else if (Value_Kind(value) == VALUE_OBJECT && value->object && TVObjectBase::IsMethod(value->object)) {
                Variable_SetValue(copy, member.key, ARRAY_NO_INDEX, value);
            } else {
                ClonedPart part;
                Clone(part.get(), value, depth - 1);
                Variable_SetValue(copy, member.key, ARRAY_NO_INDEX, part.get());
            }
        });
    }

    ClonedValueMap map_;
};

}  // namespace

void Variable_CloneValue(RValue* result, const RValue* source, double depth) {
    Cloner(depth).Clone(result, source, depth);
}
