#pragma once

#include "runtime/containers/GrowByDoubling.h"
#include "runtime/objects/ObjectBase.h"

#include <cstdint>

struct RValue;
struct RefDynamicArrayOfRValue;

// What the collector thread hands back to the main thread. Strings and arrays are counted without
// locks on the main thread, and member cells belong to the main thread's cell pool, so the thread
// leaves all of them here; the main thread takes the list once the thread is idle, and releases
// its values while the thread fills another.
struct GCDeferredList {
    // Member cells to give back to the cell pool, linked through their payload word. Each is put
    // in front, so the pool hands them out last freed first, as it does cells released one by
    // one: objects made next take the cells that one freed object held together.
    RValue* cellHead = nullptr;
    RValue* cellTail = nullptr;
    int32_t cellCount = 0;
    // Copies of the values to release. A member cell is chained with the other cells of its
    // object at once, so that the cells of one object go back to the pool side by side.
    GrowingArray<RValue> values;
    // Arrays whose items were handed over; deleted by the thread when it next fills this list, once
    // every value that may hold them is released.
    GrowingArray<RefDynamicArrayOfRValue*> arrays;
    // Slot arrays whose values were handed over; the main thread frees them once it has released
    // those values.
    GrowingArray<void*> blocks;
    // Pooled objects freed on the thread, per kind, linked as in the free lists; the main thread
    // puts them back in front of those lists.
    TVObjectBase* pooledHead[OBJECT_KIND_COUNT] = {};
    TVObjectBase* pooledTail[OBJECT_KIND_COUNT] = {};

    void AddCell(RValue* cell);
    void AddPooledObject(TVObjectBase* object);
    // Appends the other list's values, arrays and slot arrays to this one's, emptying them there.
    void TakeReleasesFrom(GCDeferredList& other);
};

// Strings and arrays: the payloads that only the main thread may release.
bool GCDeferredList_MustHandOver(const RValue* value);

// Empties a value that lies in storage about to be freed: released and left undefined, or, with a
// deferred list, a string or array handed over (the storage keeps a stale copy, read no more).
// Answers whether it was handed over.
bool GCDeferredList_ReleaseStored(RValue* value, GCDeferredList* deferred);
