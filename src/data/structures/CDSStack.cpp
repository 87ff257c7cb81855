#include "data/structures/CDSStack.h"

#include "runtime/memory/MemoryManager.h"

void CDS_Stack::Push(const RValue* value) {
    if (count >= capacity && !DS_ResizeSlots(&items, &capacity, int64_t(count) + 16)) return;
    proxy.StoreFresh(&items[count], value);
    ++count;
}

RValue* CDS_Stack::Pop() {
    if (count == 0) return nullptr;
    return &items[--count];
}

void CDS_Stack::Clear() {
    DS_ReleaseSlots(items, 0, count);
    count = 0;
    DS_ResizeSlots(&items, &capacity, 0);
    proxy.Detach();
}

void CDS_Stack::Assign(const CDS_Stack* source) {
    if (source == this) return;
    if (!source) {
        Clear();
        return;
    }
    DS_ReleaseSlots(items, 0, count);
    count = 0;
    if (!DS_ResizeSlots(&items, &capacity, source->capacity)) return;
    proxy.EnsureLike(source->proxy);
    // Slots past the top still hold the bits of values popped from them, which belong to whoever
    // took them: only the elements are copied.
    for (int32_t i = 0; i < source->count; ++i) proxy.StoreFresh(&items[i], &source->items[i]);
    for (int32_t i = source->count; i < capacity; ++i) Value_InitReal(&items[i], 0.0);
    count = source->count;
}
