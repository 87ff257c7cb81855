#include "runtime/memory/PoolCache.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

// At most this many bytes of one pool wait in one thread's cache, and never more than
// kMaxCachedElements elements: the large pools keep a few, the small ones many.
constexpr uint32_t kCacheBytes = 256 * 1024;
constexpr int32_t kMaxCachedElements = 64;
// Bytes of the next element of a stack fetched ahead by an allocation.
constexpr uint32_t kPrefetchedBytes = 256;

// Trivial to make and to destroy, so that the fast path reaches it with no initialisation check;
// `CacheOwner` gives it back when the thread ends.
struct ThreadCache {
    struct Stack {
        void* items[kMaxCachedElements] = {};
        // Written by the owning thread only; read by the statistics of any thread.
        std::atomic<int32_t> count{0};
        int32_t capacity = 0;  // set with the pool, when the stack is first used
    };
    Stack stacks[kPoolCacheSlots];
    CBucketBase* pools[kPoolCacheSlots] = {};
    ThreadCache* next = nullptr;
    ThreadCache* previous = nullptr;
    bool registered = false;
    // False once the thread's destructors have run: later frees on this thread go to the pool.
    bool alive = true;
};

// Every live cache, for the statistics. A plain std::mutex: the manager's own locks allocate
// nothing, but this one must exist before the manager's first pooled allocation on any thread.
std::mutex& RegistryLock() {
    static std::mutex lock;
    return lock;
}
ThreadCache* s_caches = nullptr;

constinit thread_local ThreadCache t_cache;

// Gives the thread's elements back to their pools and leaves the registry when the thread ends.
struct CacheOwner {
    ~CacheOwner() {
        ThreadCache& cache = t_cache;
        cache.alive = false;
        std::lock_guard lock(RegistryLock());
        for (int slot = 0; slot < kPoolCacheSlots; ++slot) {
            ThreadCache::Stack& stack = cache.stacks[slot];
            const int32_t count = stack.count.load(std::memory_order_relaxed);
            if (count > 0) cache.pools[slot]->PutFree(stack.items, count);
            stack.count.store(0, std::memory_order_relaxed);
        }
        (cache.previous ? cache.previous->next : s_caches) = cache.next;
        if (cache.next) cache.next->previous = cache.previous;
    }
};
thread_local CacheOwner t_owner;

void Register(ThreadCache& cache) {
    // Touching the owner makes the thread run its destructor at the end.
    (void)&t_owner;
    std::lock_guard lock(RegistryLock());
    cache.next = s_caches;
    if (s_caches) s_caches->previous = &cache;
    s_caches = &cache;
    cache.registered = true;
}

// The first use of a stack names its pool, which fixes its capacity.
void Adopt(ThreadCache& cache, int slot, CBucketBase* pool) {
    cache.pools[slot] = pool;
    cache.stacks[slot].capacity = std::clamp<int32_t>(int32_t(kCacheBytes / pool->ElementSize()), 4, kMaxCachedElements);
}

}  // namespace

void* PoolCache_Alloc(CBucketBase* pool, int slot) {
    ThreadCache& cache = t_cache;
    if (!cache.alive) return pool->Alloc(false);
    if (!cache.registered) Register(cache);
    ThreadCache::Stack& stack = cache.stacks[slot];
    int32_t count = stack.count.load(std::memory_order_relaxed);
    if (count == 0) {
        if (!stack.capacity) Adopt(cache, slot, pool);
        count = pool->TakeFree(stack.items, stack.capacity / 2);
        if (count == 0) return nullptr;
    }
    void* element = stack.items[--count];
    stack.count.store(count, std::memory_order_relaxed);
    // The elements waiting here were mostly freed by a sweep long ago and have left the processor's
    // caches; the next one is known without reading it, so its lines are fetched now, for writing,
    // and are there when the next allocation of this size fills it: a new array or member table
    // writes most lines of its element. Larger blocks are fetched only up to a bound, the rest as
    // it is written.
    if (count > 0) {
        const char* next = static_cast<const char*>(stack.items[count - 1]);
        const uint32_t bytes = std::min(pool->ElementSize(), kPrefetchedBytes);
        for (uint32_t line = 0; line < bytes; line += 64) __builtin_prefetch(next + line, 1);
    }
    return element;
}

void PoolCache_Free(CBucketBase* pool, int slot, void* element) {
    ThreadCache& cache = t_cache;
    if (!cache.alive) {
        pool->Free(element);
        return;
    }
    if (!cache.registered) Register(cache);
    ThreadCache::Stack& stack = cache.stacks[slot];
    int32_t count = stack.count.load(std::memory_order_relaxed);
    if (!stack.capacity) {
        Adopt(cache, slot, pool);
    } else if (count == stack.capacity) {
        // The older half goes back; the newest stay, as the ones most likely still in the cache.
        const int32_t half = stack.capacity / 2;
        pool->PutFree(stack.items, half);
        std::copy(stack.items + half, stack.items + count, stack.items);
        count -= half;
    }
    stack.items[count++] = element;
    stack.count.store(count, std::memory_order_relaxed);
}

int64_t PoolCache_CachedCount(int slot) {
    std::lock_guard lock(RegistryLock());
    int64_t total = 0;
    for (const ThreadCache* cache = s_caches; cache; cache = cache->next) {
        total += cache->stacks[slot].count.load(std::memory_order_relaxed);
    }
    return total;
}
