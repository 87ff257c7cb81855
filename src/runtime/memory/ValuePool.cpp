#include "runtime/memory/ValuePool.h"

#include "runtime/memory/Bucket.h"
#include "runtime/threads/MainThread.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/memory/PagePreparer.h"
#include "runtime/values/Value.h"

#include <atomic>
#include <cassert>

namespace {

// 1 MiB pages of 16-byte cells, used directly rather than through the memory manager's classes.
CBucket<sizeof(RValue), 1u << 20, 0> s_cells;

// Cells released on the main thread come back here first, so that the busy path of member
// creation and release takes no lock; linked through their payload word.
RValue* s_returnHead = nullptr;
std::atomic<int32_t> s_returnCount{0};
std::atomic<bool> s_ready{false};

// Only the main thread changes the count, so taking and returning cells change it with a plain
// load and store (other threads only read it): a locked add for every member of every freed
// object cost more than the rest of the release.
void AddReturned(int32_t count) {
    s_returnCount.store(s_returnCount.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
}

}  // namespace

void ValuePool_Init() {
    if (s_ready.load(std::memory_order_acquire)) return;
    assert(Thread_IsMainThread());
    s_cells.Init();
    s_ready.store(true, std::memory_order_release);
    MemoryManager_SetValuePoolFreeBytesHook(&ValuePool_FreeBytes);
}

void ValuePool_PreparePagesAhead() { PagePreparer_Add(&s_cells); }

RValue* ValuePool_Alloc() {
    assert(Thread_IsMainThread());
    if (RValue* cell = s_returnHead) {
        s_returnHead = static_cast<RValue*>(cell->ptr);
        AddReturned(-1);
        // The next returned cell is known now and is usually cold: fetching its line here hides
        // the miss of reading its link at the next allocation.
        if (s_returnHead) __builtin_prefetch(s_returnHead, 1);
        return cell;
    }
    return static_cast<RValue*>(s_cells.Alloc(false));
}

void ValuePool_Release(RValue* cell) {
    assert(Thread_IsMainThread());
    cell->ptr = s_returnHead;
    s_returnHead = cell;
    AddReturned(1);
}

void ValuePool_ReleaseChain(RValue* head, RValue* tail, int32_t count) {
    assert(Thread_IsMainThread());
    if (!head) return;
    tail->ptr = s_returnHead;
    s_returnHead = head;
    AddReturned(count);
}

int64_t ValuePool_FreeBytes() {
    if (!s_ready.load(std::memory_order_acquire)) return 0;
    return s_cells.FreeBytes() + int64_t(s_returnCount.load(std::memory_order_relaxed)) * int64_t(sizeof(RValue));
}
