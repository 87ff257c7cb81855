/*
 * Chains freed cells and pooled objects through link fields inside them, while values, arrays and
 * slot blocks are appended to growing arrays. A value in storage about to go is either copied into
 * the given list or released on the spot.
 */
#include "runtime/gc/GCDeferredList.h"

#include "runtime/values/Value.h"

void GCDeferredList::AddCell(RValue* cell) {
    cell->ptr = cellHead;
    // Later cells go in front, so the first one added stays the tail.
    if (!cellTail) cellTail = cell;
    cellHead = cell;
    ++cellCount;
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

namespace {

template <typename T>
void AppendAll(GrowingArray<T>& to, GrowingArray<T>& from) {
    for (int32_t i = 0; i < from.count; ++i) to.Append(from.items[i]);
    // Only the count drops: the emptied list keeps its storage for the next fill.
    from.count = 0;
}

}  // namespace

// Cells and pooled objects stay in the other list.
void GCDeferredList::TakeReleasesFrom(GCDeferredList& other) {
    AppendAll(values, other.values);
    AppendAll(arrays, other.arrays);
    AppendAll(blocks, other.blocks);
}

bool GCDeferredList_MustHandOver(const RValue* value) {
    const uint32_t kind = Value_Kind(value);
    return kind == VALUE_STRING || kind == VALUE_ARRAY;
}

bool GCDeferredList_ReleaseStored(RValue* value, GCDeferredList* deferred) {
    if (deferred && GCDeferredList_MustHandOver(value)) {
        deferred->values.Append(*value);
        return true;
    }
    Value_Free(value);
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNDEFINED;
    return false;
}
