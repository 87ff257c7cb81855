#include "data/structures/CDSQueue.h"

#include "runtime/memory/MemoryManager.h"

#include <cstring>

namespace {

// Compaction waits until more than this many slots, and more than half of the written part, lie
// before the head: the move then costs less than the reads that made room for it.
constexpr int32_t kCompactionHead = 16;

}  // namespace

CDS_Queue::~CDS_Queue() {
    Clear();
    MemoryManager_Free(items);
}

void CDS_Queue::Enqueue(const RValue* value) {
    if (tail >= capacity && !DS_ResizeSlots(&items, &capacity, int64_t(tail) + 16)) return;
    proxy.Store(&items[tail], value);
    ++tail;
}

bool CDS_Queue::Dequeue(RValue* out) {
    if (head == tail) return false;
    *out = items[head];
    Value_InitReal(&items[head], 0.0);
    ++head;
    if (head > kCompactionHead && head > tail / 2) {
        const int32_t live = tail - head;
        std::memmove(items, &items[head], sizeof(RValue) * size_t(live));
        for (int32_t i = live; i < tail; ++i) Value_InitReal(&items[i], 0.0);
        tail = live;
        head = 0;
    }
    return true;
}

void CDS_Queue::Clear() {
    head = 0;
    tail = 0;
    DS_ReleaseSlots(items, 0, capacity);
    capacity = 0;
    proxy.Detach();
}

void CDS_Queue::Assign(const CDS_Queue* source) {
    if (source == this) return;
    if (!source) {
        Clear();
        return;
    }
    DS_ReleaseSlots(items, source->capacity, capacity);
    if (!DS_ResizeSlots(&items, &capacity, source->capacity)) return;
    head = source->head;
    tail = source->tail;
    proxy.EnsureLike(source->proxy);
    for (int32_t i = 0; i < capacity; ++i) proxy.StoreOwned(&items[i], &source->items[i]);
}
