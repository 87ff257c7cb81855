/*
 * Manages a script array's item block: resizing it, releasing its items and queueing them for the
 * collector's marking. Deletion runs either at once or through a deferred list, and both ways
 * empty the array through ReleaseItems.
 */
#include "runtime/values/RefDynamicArrayOfRValue.h"

#include "runtime/gc/GCDeferredList.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/Value.h"

static_assert(sizeof(RValue) == RefDynamicArrayOfRValue::kItemSize);

RefDynamicArrayOfRValue::RefDynamicArrayOfRValue() : TVObjectBase(0, VALUE_UNSET) {
    GC_RegisterObject(this);
    objectKind = OBJECT_KIND_ARRAY;
}

RefDynamicArrayOfRValue::~RefDynamicArrayOfRValue() {
    ReleaseItems(nullptr);
    MemoryManager_Free(items);
    youngItems.Forget();
}

void RefDynamicArrayOfRValue::ReleaseItems(GCDeferredList* deferred) {
    for (int32_t i = 0; i < length; ++i) GCDeferredList_ReleaseStored(&items[i], deferred);
    // Makes a repeated call harmless: ThreadFree empties the array, then the destructor calls this
    // again.
    length = 0;
}

bool RefDynamicArrayOfRValue::Mark(uint32_t* bitmap, int32_t bits) {
    if (!TVObjectBase::Mark(bitmap, bits)) return false;
    GC_QueueArrayItems(this);
    return true;
}

void RefDynamicArrayOfRValue::Resize(int32_t newLength) {
    if (newLength < 0) newLength = 0;
    if (newLength == length) return;
    for (int32_t i = newLength; i < length; ++i) Value_Free(&items[i]);
    // Shortened before the reallocation, so a failure there cannot leave released items within the
    // length.
    if (newLength < length) length = newLength;
    // The memory manager clears the items it adds, and has reported a failure itself.
    void* resized = MemoryManager_Realloc(items, sizeof(RValue) * size_t(newLength), __FILE__, __LINE__);
    // Null is acceptable for length 0; otherwise the old block and the current length stay in use.
    if (!resized && newLength > 0) return;
    items = static_cast<RValue*>(resized);
    length = newLength;
}

void RefDynamicArrayOfRValue::Free(bool keepSmallMap) { FreeAndDelete(keepSmallMap, nullptr); }

void RefDynamicArrayOfRValue::ThreadFree(bool keepSmallMap, GCDeferredList* deferred) {
    FreeMembers(keepSmallMap, deferred);
    ReleaseItems(deferred);
    if (!deferred) {
        delete this;
        return;
    }
    deferred->arrays.Append(this);
}
