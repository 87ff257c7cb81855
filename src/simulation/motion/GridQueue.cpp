#include "simulation/motion/GridQueue.h"

#include "runtime/memory/MemoryManager.h"

namespace {

constexpr size_t kFirstCapacity = 4096;

// The one owner of the shared queue.
struct Ring {
    int32_t* entries = nullptr;
    size_t capacity = 0;  // a power of two, or 0 before the first push
    size_t head = 0;      // the oldest entry
    size_t tail = 0;      // where the next push goes
    size_t count = 0;
};
Ring s_ring;

// A new array of twice the entries (or the first), holding the queued entries from its start in
// queue order; false, with the ring unchanged, when memory runs out.
bool Grow() {
    const size_t capacity = s_ring.capacity ? s_ring.capacity * 2 : kFirstCapacity;
    auto* entries = static_cast<int32_t*>(MemoryManager_Alloc(capacity * sizeof(int32_t), __FILE__, __LINE__, false));
    if (!entries) return false;
    for (size_t i = 0; i < s_ring.count; ++i) entries[i] = s_ring.entries[(s_ring.head + i) & (s_ring.capacity - 1)];
    MemoryManager_Free(s_ring.entries);
    s_ring.entries = entries;
    s_ring.capacity = capacity;
    s_ring.head = 0;
    s_ring.tail = s_ring.count;
    return true;
}

}  // namespace

void GridQueue_Clear() {
    s_ring.head = s_ring.tail = s_ring.count = 0;
}

bool GridQueue_Push(int32_t cell) {
    if (s_ring.count + 1 >= s_ring.capacity && !Grow()) return false;
    s_ring.entries[s_ring.tail] = cell;
    s_ring.tail = (s_ring.tail + 1) & (s_ring.capacity - 1);
    ++s_ring.count;
    return true;
}

bool GridQueue_Pop(int32_t* cell) {
    if (s_ring.count == 0) return false;
    *cell = s_ring.entries[s_ring.head];
    s_ring.head = (s_ring.head + 1) & (s_ring.capacity - 1);
    --s_ring.count;
    return true;
}

size_t GridQueue_Capacity() { return s_ring.capacity; }
