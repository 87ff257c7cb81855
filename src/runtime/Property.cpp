#include "runtime/Property.h"

#include "runtime/Array.h"
#include "runtime/ErrorReport.h"
#include "runtime/GarbageCollector.h"
#include "runtime/ObjectBase.h"
#include "runtime/ScratchArena.h"

namespace {

enum PropertySlot : int32_t { BOUND_SELF = 0, GETTER = 1, SETTER = 2, SLOT_COUNT = 3 };

void StoreAccessor(RValue* slot, PropertyAccessor accessor) {
    slot->ptr = reinterpret_cast<void*>(accessor);
    slot->flags = 0;
    slot->kind = VALUE_PTR;
}

PropertyAccessor AccessorIn(const TVObjectBase* property, PropertySlot slot) {
    return reinterpret_cast<PropertyAccessor>(property->slots[slot].ptr);
}

// The self that an accessor runs on; reported when there is none.
TVObjectBase* AccessorSelf(const TVObjectBase* property, TVObjectBase* self) {
    const RValue* bound = &property->slots[BOUND_SELF];
    TVObjectBase* chosen = Value_Kind(bound) == VALUE_OBJECT && bound->object ? bound->object : self;
    if (!chosen) Error_Report("Dynamically bound property called with NULL self");
    return chosen;
}

// A member read through a property: the getter's result, handed back in place of the member cell.
// Compiled code may hold several such reads at once, so each gets storage of its own that lasts
// until the frame ends.
RValue* ReadMember(TVObjectBase* self, RValue* cell) {
    RValue* read = static_cast<RValue*>(ScratchArena_Alloc(sizeof(RValue)));
    Value_InitUnset(read);
    Array_GetElement(read, cell, self, ARRAY_NO_INDEX, false, false);
    return read;
}

}  // namespace

TVObjectBase* Property_Create(TVObjectBase* boundSelf, PropertyAccessor getter, PropertyAccessor setter) {
    TVObjectBase* property = TVObjectBase::Allocate(SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_PROPERTY, true);
    property->className = "Property";
    if (boundSelf) {
        property->slots[BOUND_SELF].object = boundSelf;
        property->slots[BOUND_SELF].flags = 0;
        property->slots[BOUND_SELF].kind = VALUE_OBJECT;
        GC_WriteBarrier(property, boundSelf);
    }
    StoreAccessor(&property->slots[GETTER], getter);
    StoreAccessor(&property->slots[SETTER], setter);
    return property;
}

void Property_Get(TVObjectBase* property, TVObjectBase* self, RValue* result, int32_t index) {
    Value_Free(result);
    result->v64 = 0;
    result->flags = 0;
    result->kind = VALUE_UNDEFINED;
    TVObjectBase* accessorSelf = AccessorSelf(property, self);
    PropertyAccessor getter = AccessorIn(property, GETTER);
    if (!getter) {
        Error_Report("Unable to get property");
        return;
    }
    if (!accessorSelf) return;
    getter(accessorSelf, result, index);
    switch (Value_Kind(result)) {
    case VALUE_ARRAY:
    case VALUE_OBJECT:
    case VALUE_ACCESSOR:
        GC_WriteBarrier(GC_GetTopContainer(), result->object);
        break;
    default:
        break;
    }
}

void Property_Set(TVObjectBase* property, TVObjectBase* self, const RValue* value, int32_t index) {
    TVObjectBase* accessorSelf = AccessorSelf(property, self);
    PropertyAccessor setter = AccessorIn(property, SETTER);
    if (!setter) {
        Error_Report("Unable to set property");
        return;
    }
    if (!accessorSelf) return;
    // Setters only read the value they are given.
    setter(accessorSelf, const_cast<RValue*>(value), index);
}

void Property_Init() {
    g_ObjectServices.createProperty = Property_Create;
    g_ObjectServices.readProperty = ReadMember;
}
