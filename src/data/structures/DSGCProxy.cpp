/*
 * Lets the garbage collector see the values held by a data structure through a proxy object that
 * stands for it. The proxy registers itself and joins the global container when constructed; Mark
 * then uses structureType to cast the untyped pointer and queue the live elements. Detach ends
 * this link, after which the proxy no longer looks at the structure.
 */
#include "data/structures/DSGCProxy.h"

#include "data/structures/CDSGrid.h"
#include "data/structures/CDSList.h"
#include "data/structures/CDSMap.h"
#include "data/structures/CDSPriority.h"
#include "data/structures/CDSQueue.h"
#include "data/structures/CDSStack.h"
#include "runtime/gc/GCHeldObjects.h"
#include "runtime/gc/GlobalRoots.h"

namespace {

// The range is half open, and an empty one is skipped, so a structure without storage passes no
// pointer on. A queue with head 3 and tail 7 queues four values from slot 3.
void QueueRange(const RValue* items, int32_t from, int32_t to) {
    if (to > from) GC_QueueHeldObjects(items + from, to - from);
}

// A map's entries are blocks of their own: a batch of them is asked for, then the objects their
// keys and values hold, before any is queued, so that the batch waits on memory together.
void QueueMapEntries(const CDS_Map& map) {
    constexpr int32_t kBatch = 16;
    const DS_MapEntry* batch[kBatch];
    int32_t count = 0;
    auto flush = [&] {
        // Prefetching for the whole batch comes first; queuing within this loop would wait on each
        // object in turn.
        for (int32_t k = 0; k < count; ++k) {
            for (const RValue* value : {&batch[k]->key, &batch[k]->value}) {
                if (const TVObjectBase* object = GC_HeldObject(value)) __builtin_prefetch(&object->visitStamp);
            }
        }
        for (int32_t k = 0; k < count; ++k) {
            Value_QueueMark(&batch[k]->key);
            Value_QueueMark(&batch[k]->value);
        }
        count = 0;
    };
    map.ForEachEntry([&](const DS_MapEntry* entry) {
        __builtin_prefetch(entry);
        batch[count++] = entry;
        if (count == kBatch) flush();
    });
    // Queues the incomplete last batch: of 37 entries, 32 go in two full batches and the remaining
    // 5 here.
    flush();
}

}  // namespace

DS_GCProxy::DS_GCProxy(int32_t type, void* structure) : TVObjectBase(0, VALUE_UNSET), structureType(type), structure(structure) {
    GC_RegisterObject(this);
    objectKind = OBJECT_KIND_CONTAINER;
    GC_AddToGlobalContainer(this);
}

void DS_GCProxy::Detach() {
    // With -1, Mark falls to its default case and never follows the structure pointer, which is
    // left unchanged and may outlive what it points to.
    structureType = -1;
    GC_RemoveFromGlobalContainer(this);
}

bool DS_GCProxy::Mark(uint32_t* bitmap, int32_t bits) {
    // When the base class answers false, the contents are not queued.
    if (!TVObjectBase::Mark(bitmap, bits)) return false;
    switch (structureType) {
    case DS_TYPE_MAP:
        QueueMapEntries(*static_cast<const CDS_Map*>(structure));
        break;
    case DS_TYPE_LIST: {
        const auto* list = static_cast<const CDS_List*>(structure);
        QueueRange(list->items, 0, list->count);
        break;
    }
    case DS_TYPE_STACK: {
        const auto* stack = static_cast<const CDS_Stack*>(structure);
        QueueRange(stack->items, 0, stack->count);
        break;
    }
    case DS_TYPE_QUEUE: {
        const auto* queue = static_cast<const CDS_Queue*>(structure);
        QueueRange(queue->items, queue->head, queue->tail);
        break;
    }
    case DS_TYPE_GRID: {
        const auto* grid = static_cast<const CDS_Grid*>(structure);
        QueueRange(grid->cells, 0, grid->CellCount());
        break;
    }
    case DS_TYPE_PRIORITY: {
        const auto* priority = static_cast<const CDS_Priority*>(structure);
        QueueRange(priority->values, 0, priority->count);
        // Priorities are values too and may hold objects, so both arrays are queued.
        QueueRange(priority->priorities, 0, priority->count);
        break;
    }
    default:
        break;
    }
    return true;
}

// Free and ThreadFree share one path; a null list means that there is nowhere to defer to.
void DS_GCProxy::Free(bool keepSmallMap) { FreeAndDelete(keepSmallMap, nullptr); }

void DS_GCProxy::ThreadFree(bool keepSmallMap, GCDeferredList* deferred) { FreeAndDelete(keepSmallMap, deferred); }
