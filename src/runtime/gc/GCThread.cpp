#include "runtime/gc/GCThread.h"

#include "runtime/diagnostics/Console.h"
#include "runtime/gc/GCDeferredList.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/containers/GrowByDoubling.h"
#include "runtime/threads/MainThread.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/threads/Mutex.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/ObjectPool.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/threads/Thread.h"
#include "runtime/threads/Timing.h"
#include "runtime/values/Value.h"
#include "runtime/memory/ValuePool.h"

#include <atomic>
#include <cassert>

namespace {

// Everything shared with the thread. The main thread fills the free queue and then raises
// batchesRequested; the thread frees the batch into the filling hand-over and then raises
// batchesCompleted. Neither side touches the queue or the filling hand-over while the other may.
// The main thread releases the other hand-over's values a share per step, also while the thread
// frees the next batch, so that no step has to release a whole batch's values.
struct CollectorThread {
    Thread thread;
    Mutex termMutex;
    bool started = false;
    GCDeferredList handOvers[2];
    GCDeferredList* filling = &handOvers[0];
    GCDeferredList* releasing = &handOvers[1];
    GrowingArray<TVObjectBase*> freeQueue;
    int32_t batchSize = 0;
    std::atomic<int32_t> batchesRequested{0};
    std::atomic<int32_t> batchesCompleted{0};
    std::atomic<int64_t> lastBatchTime{0};
    // Raised with each request and with the stop request: the thread sleeps on it between batches.
    std::atomic<uint32_t> wake{0};
    // The rest is the main thread's. Completed batches whose hand-over it has taken.
    int32_t batchesTaken = 0;
    // The releasing hand-over has another batch's values added to its own: a third batch's come
    // only once it is all released, so that what waits for release stays bounded.
    bool releasingMerged = false;
    int32_t handedOverValues = 0;  // values the releasing hand-over held when last taken
};

CollectorThread s_collector;

bool StopRequested(Thread* thread) {
    MutexLock lock(thread->termMutex);
    return thread->stopRequest != 0;
}

// Arrays whose header and own fields deleting asks for this many arrays ahead: they were freed
// a batch ago and have left the cache since.
constexpr int32_t kDeleteAhead = 16;

// Deletes the arrays that an earlier batch handed over, whose values the main thread has
// released by now.
void DeleteHandedOverArrays(GCDeferredList& handOver) {
    RefDynamicArrayOfRValue* const* arrays = handOver.arrays.items;
    for (int32_t i = 0; i < handOver.arrays.count; ++i) {
        if (i + kDeleteAhead < handOver.arrays.count) {
            if (const RefDynamicArrayOfRValue* ahead = arrays[i + kDeleteAhead]) {
                __builtin_prefetch(ahead, 1);
                __builtin_prefetch(ahead->OwnFields(), 1);
            }
        }
        if (RefDynamicArrayOfRValue* array = arrays[i]) {
            delete array;
        } else {
            g_ReleaseConsole->Output("NULL array found in free list\n");
        }
    }
    handOver.arrays.count = 0;
}

// The arrays that earlier batches left in this hand-over go first: the main thread gives it back
// only once their values are all released. Arrays of this batch wait in it until the thread fills
// it again, or for the main thread when no such batch comes.
void FreeBatch() {
    GCDeferredList& handOver = *s_collector.filling;
    DeleteHandedOverArrays(handOver);
    TVObjectBase** queue = s_collector.freeQueue.items;
    for (int32_t i = 0; i < s_collector.batchSize; ++i) {
        GC_PrefetchAhead(i, s_collector.batchSize, [queue](int32_t j) { return queue[j]; });
        TVObjectBase* object = queue[i];
        // Every other kind is deleted by its thread-free path.
        const bool pooled = ObjectPool_IsPooledKind(object->objectKind);
        object->ThreadFree(false, &handOver);
        if (pooled) handOver.AddPooledObject(object);
    }
}

// The thread sleeps until a batch is asked for or it is asked to stop: a game that frees nothing,
// as an idle menu does, never wakes it.
void GC_ThreadMain(Thread* thread) {
    for (;;) {
        // Read before the checks, so that a request made after them ends the wait at once.
        const uint32_t seen = s_collector.wake.load(std::memory_order_acquire);
        if (StopRequested(thread)) return;
        if (s_collector.batchesRequested.load(std::memory_order_acquire) ==
            s_collector.batchesCompleted.load(std::memory_order_relaxed)) {
            s_collector.wake.wait(seen, std::memory_order_acquire);
            continue;
        }
        const int64_t start = Timing_Now();
        FreeBatch();
        s_collector.lastBatchTime.store(Timing_Now() - start, std::memory_order_relaxed);
        s_collector.batchesCompleted.fetch_add(1, std::memory_order_release);
        // The main thread may be asleep in GC_WaitForThread.
        s_collector.batchesCompleted.notify_all();
    }
}

void WakeThread() {
    s_collector.wake.fetch_add(1, std::memory_order_release);
    s_collector.wake.notify_one();
}

// The walk over handed-over values (from last to first) waits on what each one holds: that is
// asked for a few values before the walk reaches it. Inlined early on purpose: a call to a
// function that only reads and prefetches would be dropped as without effect.
[[gnu::always_inline]] inline void PrefetchHandedOverValue(const GCDeferredList& handOver, int32_t i) {
    constexpr int32_t kPayloadAhead = 16;
    if (i >= kPayloadAhead) {
        const RValue& value = handOver.values.items[i - kPayloadAhead];
        const uint32_t kind = Value_Kind(&value);
        // An array's count lies past its object header.
        if (kind == VALUE_ARRAY && value.array) __builtin_prefetch(value.array->OwnFields(), 1);
        if (kind == VALUE_STRING) __builtin_prefetch(value.ptr, 1);
    }
}

}  // namespace

void GC_StartThread() {
    assert(Thread_IsMainThread());
    if (s_collector.started) return;
    if (!s_collector.termMutex.section) Mutex_Create(&s_collector.termMutex, "TermMutex");
    Thread& thread = s_collector.thread;
    thread.termMutex = &s_collector.termMutex;
    thread.stopRequest = 0;
    s_collector.started = thread.Start(GC_ThreadMain, nullptr, "GC Thread", Thread::Normal);
}

void GC_DeleteLeftoverArrays() {
    assert(Thread_IsMainThread() && GC_ThreadIdle());
    for (GCDeferredList& handOver : s_collector.handOvers) DeleteHandedOverArrays(handOver);
}

void GC_StopThread() {
    if (!s_collector.started) return;
    GC_WaitForThread();
    GC_DeleteLeftoverArrays();
    {
        MutexLock lock(&s_collector.termMutex);
        s_collector.thread.stopRequest = 1;
    }
    WakeThread();
    s_collector.thread.Join();
    s_collector.started = false;
}

bool GC_ThreadStarted() { return s_collector.started; }

bool GC_ThreadIdle() {
    return s_collector.batchesCompleted.load(std::memory_order_acquire) ==
           s_collector.batchesRequested.load(std::memory_order_relaxed);
}

void GC_WaitForThread() {
    // Asleep until the thread counts its batch done: the thread may itself be sleeping out the
    // rest of a frame before it starts the batch.
    for (;;) {
        const int32_t completed = s_collector.batchesCompleted.load(std::memory_order_acquire);
        if (completed == s_collector.batchesRequested.load(std::memory_order_relaxed)) break;
        s_collector.batchesCompleted.wait(completed, std::memory_order_acquire);
    }
    GC_ProcessDeferred();
}

void GC_ProcessDeferred() {
    GC_ProcessDeferredUntil(0, true);
    // The arrays of an earlier batch, which the thread would delete when it next fills their
    // hand-over: everything that held them is released, and no batch may come.
    DeleteHandedOverArrays(*s_collector.filling);
}

namespace {

bool AllReleased(const GCDeferredList& handOver) { return handOver.values.count == 0 && handOver.blocks.count == 0; }

// Releases the releasing hand-over's values until the deadline (read every few values) unless
// complete, and then frees its slot arrays; answers whether all is released.
bool ReleaseHandedOver(int64_t deadline, bool complete) {
    GCDeferredList& handOver = *s_collector.releasing;
    // A share of what was taken is released whatever the deadline, so that releasing keeps up
    // with the thread.
    const int32_t minimum = s_collector.handedOverValues / GC_BACKLOG_STEPS;
    int32_t done = 0;
    // The values are released from the last one back, so the count is how far that has come.
    while (handOver.values.count > 0) {
        const int32_t i = handOver.values.count - 1;
        PrefetchHandedOverValue(handOver, i);
        RValue* value = &handOver.values.items[i];
        switch (Value_Kind(value)) {
        case VALUE_ARRAY:
            if (value->array) value->array->DecRef();
            break;
        case VALUE_STRING:
            Value_Free(value);
            break;
        default:
            g_ReleaseConsole->Output("Invalid rval found in decref list\n");
            break;
        }
        handOver.values.count = i;
        if (!complete && GC_StepOutOfTime(++done, minimum, deadline)) return false;
    }
    for (int32_t i = 0; i < handOver.blocks.count; ++i) MemoryManager_Free(handOver.blocks.items[i]);
    handOver.blocks.count = 0;
    s_collector.releasingMerged = false;
    return true;
}

// Gives the finished batch's pooled objects and member cells back to their pools: nothing reads
// them any more, and the values the cells held were copied into the hand-over.
void ReturnFreedStorage(GCDeferredList& handOver) {
    for (int32_t kind = 0; kind < OBJECT_KIND_COUNT; ++kind) {
        ObjectPool_ReturnChain(kind, handOver.pooledHead[kind], handOver.pooledTail[kind]);
        handOver.pooledHead[kind] = handOver.pooledTail[kind] = nullptr;
    }
    ValuePool_ReleaseChain(handOver.cellHead, handOver.cellTail, handOver.cellCount);
    handOver.cellHead = handOver.cellTail = nullptr;
    handOver.cellCount = 0;
}

}  // namespace

void GC_TakeThreadBatch() {
    assert(Thread_IsMainThread() && GC_ThreadIdle());
    // Acquired: what the thread wrote into the filling hand-over is read next.
    const int32_t completed = s_collector.batchesCompleted.load(std::memory_order_acquire);
    if (s_collector.batchesTaken == completed) return;
    s_collector.batchesTaken = completed;
    GCDeferredList& filling = *s_collector.filling;
    ReturnFreedStorage(filling);
    s_collector.freeQueue.count = 0;
    if (s_collector.releasingMerged) ReleaseHandedOver(0, true);
    if (AllReleased(*s_collector.releasing)) {
        // The released hand-over's arrays go when the thread next fills it.
        std::swap(s_collector.filling, s_collector.releasing);
    } else {
        s_collector.releasing->TakeReleasesFrom(filling);
        s_collector.releasingMerged = true;
    }
    s_collector.handedOverValues = s_collector.releasing->values.count;
}

bool GC_ProcessDeferredUntil(int64_t deadline, bool complete) {
    assert(Thread_IsMainThread());
    if (GC_ThreadIdle()) GC_TakeThreadBatch();
    if (AllReleased(*s_collector.releasing)) return false;
    ReleaseHandedOver(deadline, complete);
    return true;
}

void GC_QueueForThread(TVObjectBase* object) {
    s_collector.freeQueue.Append(object);
}

void GC_RequestBatch() {
    if (s_collector.freeQueue.count == 0) {
        s_collector.lastBatchTime.store(0, std::memory_order_relaxed);
        return;
    }
    s_collector.batchSize = s_collector.freeQueue.count;
    s_collector.batchesRequested.fetch_add(1, std::memory_order_release);
    WakeThread();
}

int64_t GC_LastBatchTime() { return s_collector.lastBatchTime.load(std::memory_order_relaxed); }

