/*
 * Reads, writes, clears and grows the elements of array-like objects, which live as slots in a
 * separate store object. JS_ElementStore finds that store, and JS_ParseIndexName decides whether a
 * name addresses it. Array_Put joins the two: index names go to Array_PutIndex, other names to the
 * define hooks of the property layer.
 */
#include "runtime/objects/JSElements.h"

#include "runtime/values/Conversions.h"
#include "runtime/objects/JSProperties.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Value.h"

#include <cstring>

namespace {

constexpr uint32_t kStoreSlot = 1;

bool HasClass(const TVObjectBase* object, const char* name) {
    return object->className && std::strcmp(object->className, name) == 0;
}

void InitUndefined(RValue* value) {
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNDEFINED;
}

// The new cells come as raw memory and are made unset, because a later store releases the old cell
// content first. The loop starts at the old capacity, so slotCapacity may only be updated after
// it.
void GrowStore(TVObjectBase* store, uint32_t capacity) {
    MemoryManager_ReallocPtr(reinterpret_cast<void**>(&store->slots), sizeof(RValue) * size_t(capacity), __FILE__,
                             __LINE__);
    for (uint32_t i = store->slotCapacity; i < capacity; ++i) Value_InitUnset(&store->slots[i]);
    store->slotCapacity = capacity;
}

}  // namespace

bool JS_IsArrayObject(const TVObjectBase* object) { return HasClass(object, "Array"); }
bool JS_IsArgumentsObject(const TVObjectBase* object) { return HasClass(object, "Arguments"); }

TVObjectBase* JS_ElementStore(const TVObjectBase* object) {
    if (!object->slots || object->slotCount <= kStoreSlot) return nullptr;
    const RValue& slot = object->slots[kStoreSlot];
    return Value_Kind(&slot) == VALUE_OBJECT ? slot.object : nullptr;
}

TVObjectBase* JS_NewElementStore(uint32_t count) {
    return TVObjectBase::Allocate(count, VALUE_UNDEFINED, OBJECT_KIND_STRUCT, true);
}

// Leading zeros are accepted: "007" is 7. *index is written only on success.
bool JS_ParseIndexName(const char* name, uint32_t* index) {
    if (!name || !*name) return false;
    uint64_t value = 0;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + uint64_t(*p - '0');
        // Once saturated the value stays there, since a further digit exceeds the limit again.
        // This also keeps the 64-bit sum from overflowing on long names.
        if (value > UINT32_MAX) value = UINT32_MAX;
    }
    *index = uint32_t(value);
    return true;
}

bool JS_ClearElement(TVObjectBase* object, uint32_t index) {
    TVObjectBase* store = JS_ElementStore(object);
    if (!store || index >= store->slotCount) return false;
    Value_Free(&store->slots[index]);
    InitUndefined(&store->slots[index]);
    return true;
}

bool Array_PutIndex(TVObjectBase* store, uint32_t index, const RValue* value) {
    if (index >= store->slotCapacity) {
        // With capacity 8, index 8 grows the store to 12, while index 20 needs 21. With capacity
        // 1, half again is still 1, so index 1 takes the index + 1 way and gets 2.
        const uint64_t grown = uint64_t(store->slotCapacity) * 3 / 2;
        GrowStore(store, uint32_t(grown > index ? grown : uint64_t(index) + 1));
    }
    if (index >= store->slotCount) {
        for (uint32_t i = store->slotCount; i < index; ++i) {
            if (Value_Kind(&store->slots[i]) == VALUE_UNSET) InitUndefined(&store->slots[i]);
        }
        store->slotCount = index + 1;
    }
    JS_StoreValue(store, &store->slots[index], value, PROPERTY_METHOD_FLAGS);
    return true;
}

void Array_Put(TVObjectBase* object, const RValue* value, const char* name) {
    uint32_t index;
    TVObjectBase* store = JS_ElementStore(object);
    // The largest uint32 may be a saturated value, so such a name is stored as a member instead of
    // an element.
    if (store && JS_ParseIndexName(name, &index) && index != UINT32_MAX) {
        Array_PutIndex(store, index, value);
        return;
    }
    RValue member = *value;
    member.flags = 0;
    JS_DefineThroughChain(object, name, &member, false);
}

bool JSObject_GetValue(const RValue* objectValue, const RValue* key, RValue* out) {
    if (Value_Kind(objectValue) != VALUE_OBJECT || !objectValue->object) return false;
    TVObjectBase* object = objectValue->object;
    // An undefined key skips the element path and is then refused below, as it is no string.
    if (JS_IsArrayObject(object) && Value_Kind(key) != VALUE_UNDEFINED) {
        const TVObjectBase* store = JS_ElementStore(object);
        const int32_t index = Value_ToInt32(key);
        if (store && index >= 0 && uint32_t(index) < store->slotCount)
            *out = store->slots[index];
        else
            InitUndefined(out);
        return true;
    }
    if (Value_Kind(key) != VALUE_STRING || !key->str || !key->str->text) return false;
    // Only the object's own members are asked, not its prototypes. Here and above, out is
    // overwritten without a release, so it must not hold a reference on entry.
    JS_GetOwnProperty(object, out, key->str->text);
    return Value_Kind(out) != VALUE_UNSET;
}
