#include "runtime/gc/GCDeferredList.h"

#include "runtime/containers/GrowByDoubling.h"
#include "runtime/values/Value.h"

namespace {

template <typename T>
void Append(T*& items, int32_t count, int32_t& capacity, T item) {
    if (count == capacity) GrowByDoubling(items, capacity);
    items[count] = item;
}

}  // namespace

void GCDeferredList::AddCell(RValue* cell) {
    cell->ptr = cellHead;
    if (!cellTail) cellTail = cell;
    cellHead = cell;
    ++cellCount;
}

void GCDeferredList::AddValue(const RValue& value) {
    Append(values, valueCount, valueCapacity, value);
    ++valueCount;
}

void GCDeferredList::AddArray(RefDynamicArrayOfRValue* array) {
    Append(arrays, arrayCount, arrayCapacity, array);
    ++arrayCount;
}

void GCDeferredList::AddBlock(void* block) {
    Append(blocks, blockCount, blockCapacity, block);
    ++blockCount;
}

void GCDeferredList::AddPooledObject(TVObjectBase* object) {
    TVObjectBase*& tail = pooledTail[object->objectKind];
    object->poolNext = nullptr;
    object->poolPrevious = tail;
    if (tail) {
        tail->poolNext = object;
    } else {
        pooledHead[object->objectKind] = object;
    }
    tail = object;
}

bool GCDeferredList_MustHandOver(const RValue* value) {
    const uint32_t kind = Value_Kind(value);
    return kind == VALUE_STRING || kind == VALUE_ARRAY;
}

bool GCDeferredList_ReleaseStored(RValue* value, GCDeferredList* deferred) {
    if (deferred && GCDeferredList_MustHandOver(value)) {
        deferred->AddValue(*value);
        return true;
    }
    Value_Free(value);
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNDEFINED;
    return false;
}
