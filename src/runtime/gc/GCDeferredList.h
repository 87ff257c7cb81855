#pragma once

#include "runtime/objects/ObjectBase.h"

#include <cstdint>

struct RValue;
struct RefDynamicArrayOfRValue;

// What the collector thread hands back to the main thread. Strings and arrays are counted without
// locks on the main thread, and member cells belong to the main thread's cell pool, so the thread
// leaves all of them here; the main thread processes the list while the thread is idle.
struct GCDeferredList {
    // Member cells to give back to the cell pool, linked through their payload word.
    RValue* cellHead = nullptr;
    RValue* cellTail = nullptr;
    int32_t cellCount = 0;
    // Values to release, with a parallel byte: 1 for a pooled member cell (it goes back to the
    // pool afterwards), 0 for a value inside storage that is freed anyway.
    RValue** values = nullptr;
    uint8_t* valueIsCell = nullptr;
    int32_t valueCount = 0;
    int32_t valueCapacity = 0;
    // Arrays whose items were handed over; deleted by the thread at the start of its next batch.
    RefDynamicArrayOfRValue** arrays = nullptr;
    int32_t arrayCount = 0;
    int32_t arrayCapacity = 0;
    // Slot arrays whose values were handed over; freed once those values are released.
    void** blocks = nullptr;
    int32_t blockCount = 0;
    int32_t blockCapacity = 0;
    // Pooled objects freed on the thread, per kind, linked as in the free lists; the main thread
    // puts them back in front of those lists.
    TVObjectBase* pooledHead[OBJECT_KIND_COUNT] = {};
    TVObjectBase* pooledTail[OBJECT_KIND_COUNT] = {};

    void AddCell(RValue* cell);
    void AddValue(RValue* value, bool isCell);
    void AddArray(RefDynamicArrayOfRValue* array);
    void AddBlock(void* block);
    void AddPooledObject(TVObjectBase* object);
};

// Strings and arrays: the payloads that only the main thread may release.
bool GCDeferredList_MustHandOver(const RValue* value);

// Empties a value that lies in storage about to be freed: released and left undefined, or, with a
// deferred list, a string or array handed over as it is. Answers whether it was handed over.
bool GCDeferredList_ReleaseStored(RValue* value, GCDeferredList* deferred);
