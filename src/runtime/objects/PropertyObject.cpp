/*
 * Builds native accessor objects and runs their getters and setters. Property_Create stores the
 * self and the two function pointers in slots; Property_Get and Property_Set take them out again,
 * settle which object to run on and call through. Property_Read is Property_Get for a whole
 * member, with the result placed in a shared ring that Property_ReleaseReads empties.
 */
#include "runtime/objects/PropertyObject.h"

#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Value.h"

namespace {

enum PropertySlot : uint32_t { kBoundSelf, kGetter, kSetter, kSlotCount };

// A read is used at once by the lookup that asked for it; a ring of results, each released when its
// place comes round again, keeps every result alive well beyond that without a per-read allocation.
constexpr int kReadRing = 64;
RValue s_reads[kReadRing];
int s_nextRead = 0;

void SetAccessor(RValue* slot, PropertyAccessor accessor) {
    slot->ptr = reinterpret_cast<void*>(accessor);
    // Clear flags keep the slot from counting as an owned pointer, whose release would try to
    // delete the function address as an object.
    slot->flags = 0;
    slot->kind = VALUE_PTR;
}

PropertyAccessor AccessorIn(const TVObjectBase* property, PropertySlot slot) {
    return reinterpret_cast<PropertyAccessor>(property->slots[slot].ptr);
}

// The self that an accessor runs on; reported when there is none.
TVObjectBase* AccessorSelf(const TVObjectBase* property, TVObjectBase* self) {
    const RValue& bound = property->slots[kBoundSelf];
    // Without an owner, Property_Create leaves this slot unset, so the kind test fails and the
    // caller's self is used.
    TVObjectBase* target = Value_Kind(&bound) == VALUE_OBJECT && bound.object ? bound.object : self;
    if (!target) Error_Report("Dynamically bound property called with NULL self");
    return target;
}

}  // namespace

TVObjectBase* Property_Create(TVObjectBase* owner, PropertyAccessor getter, PropertyAccessor setter) {
    TVObjectBase* property = TVObjectBase::Allocate(kSlotCount, VALUE_UNSET, OBJECT_KIND_PROPERTY, true);
    property->className = "Property";
    if (owner) {
        Value_InitObject(&property->slots[kBoundSelf], owner);
        GC_WriteBarrier(property, owner);
    }
    SetAccessor(&property->slots[kGetter], getter);
    SetAccessor(&property->slots[kSetter], setter);
    return property;
}

bool Property_IsProperty(const RValue* value) {
    return Value_Kind(value) == VALUE_OBJECT && value->object && value->object->objectKind == OBJECT_KIND_PROPERTY;
}

RValue* Property_Read(TVObjectBase* self, RValue* cell) {
    RValue* result = &s_reads[s_nextRead];
    // The index moves on before the getter runs, so a getter that itself reads a property takes
    // the next place instead of overwriting this one. After place 63 it returns to 0.
    s_nextRead = (s_nextRead + 1) % kReadRing;
    Property_Get(cell->object, self, result, PROPERTY_NO_INDEX);
    return result;
}

void Property_ReleaseReads() {
    for (RValue& read : s_reads) {
        Value_Free(&read);
        // The reset matters because Property_Get frees its result place first; a stale value left
        // here would be released twice.
        read = {{0}, 0, VALUE_UNDEFINED};
    }
    s_nextRead = 0;
}

void Property_Get(TVObjectBase* property, TVObjectBase* self, RValue* result, int32_t index) {
    // Releasing means that result must already hold an initialised value. It becomes undefined
    // before the checks, so both early returns leave it valid.
    Value_Free(result);
    result->v64 = 0;
    result->flags = 0;
    result->kind = VALUE_UNDEFINED;
    TVObjectBase* target = AccessorSelf(property, self);
    if (!target) return;
    const PropertyAccessor getter = AccessorIn(property, kGetter);
    if (!getter) {
        Error_Report("Unable to get property");
        return;
    }
    getter(target, result, index);
    switch (Value_Kind(result)) {
    case VALUE_ARRAY:
    case VALUE_OBJECT:
    case VALUE_ACCESSOR:
        // Nothing here tells which container result lies in, so a reference is recorded against
        // the collector's top container.
        GC_WriteBarrier(GC_GetTopContainer(), result->object);
        break;
    default:
        break;
    }
}

void Property_Set(TVObjectBase* property, TVObjectBase* self, const RValue* value, int32_t index) {
    TVObjectBase* target = AccessorSelf(property, self);
    if (!target) return;
    const PropertyAccessor setter = AccessorIn(property, kSetter);
    if (!setter) {
        Error_Report("Unable to set property");
        return;
    }
    // Setters only read the value they are given.
    setter(target, const_cast<RValue*>(value), index);
}
