/*
 * Creates native accessor objects and reads members through them. The getter and setter are kept
 * as raw pointers in value slots, written by Property_Create and cast back on use. Property_Read
 * picks the self, calls the getter and returns a pointer into a shared ring of results, so callers
 * must not free it or keep it for long.
 */
#include "runtime/PropertyObject.h"

#include "runtime/ErrorReport.h"
#include "runtime/GarbageCollector.h"
#include "runtime/ObjectBase.h"
#include "runtime/Value.h"

namespace {

enum PropertySlot : uint32_t { kBoundSelf, kGetter, kSetter, kSlotCount };

// A read is used at once by the lookup that asked for it; a ring of results, each released when its
// place comes round again, keeps every result alive well beyond that without a per-read allocation.
constexpr int kReadRing = 64;
// Read n and read n + 64 share a place, so a result is overwritten by the 64th read after it.
RValue s_reads[kReadRing];
int s_nextRead = 0;

void SetAccessor(RValue* slot, PropertyAccessor accessor) {
    slot->ptr = reinterpret_cast<void*>(accessor);
    slot->flags = 0;
    slot->kind = VALUE_PTR;
}

}  // namespace

TVObjectBase* Property_Create(TVObjectBase* owner, PropertyAccessor getter, PropertyAccessor setter) {
    TVObjectBase* property = TVObjectBase::Allocate(kSlotCount, VALUE_UNSET, OBJECT_KIND_PROPERTY, true);
    property->className = "Property";
    // Without an owner the slot keeps its unset value, which makes Property_Read use the caller's
    // self.
    if (owner) {
        property->slots[kBoundSelf].object = owner;
        property->slots[kBoundSelf].flags = 0;
        property->slots[kBoundSelf].kind = VALUE_OBJECT;
        GC_WriteBarrier(property, owner);
    }
    SetAccessor(&property->slots[kGetter], getter);
    SetAccessor(&property->slots[kSetter], setter);
    return property;
}

bool Property_IsProperty(const RValue* value) {
    return Value_Kind(value) == VALUE_OBJECT && value->object && value->object->objectKind == OBJECT_KIND_PROPERTY;
}

// The cell must already be known to hold a property, as Property_IsProperty tests; its object is
// used here without a check.
RValue* Property_Read(TVObjectBase* self, RValue* cell) {
    RValue* result = &s_reads[s_nextRead];
    // Advanced before the getter runs, so a getter that reads other properties takes later places
    // instead of overwriting this result.
    s_nextRead = (s_nextRead + 1) % kReadRing;
    // Releases what a read 64 calls ago left here. Setting undefined next gives the error returns
    // below a valid result and the getter a clean value to write over.
    Value_Free(result);
    result->v64 = 0;
    result->flags = 0;
    result->kind = VALUE_UNDEFINED;

    const TVObjectBase* property = cell->object;
    const RValue& bound = property->slots[kBoundSelf];
    // A bound self wins over the one passed in, which may then be null.
    TVObjectBase* target = Value_Kind(&bound) == VALUE_OBJECT && bound.object ? bound.object : self;
    if (!target) {
        Error_Report("Dynamically bound property called with NULL self");
        return result;
    }
    const auto getter = reinterpret_cast<PropertyAccessor>(property->slots[kGetter].ptr);
    if (!getter) {
        Error_Report("Unable to get property");
        return result;
    }
    getter(target, result, PROPERTY_NO_INDEX);
    return result;
}
