#include "runtime/memory/PagePreparer.h"

#include "runtime/memory/Bucket.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

namespace {

// Every pool that may be taken in: the manager's own and the value cells.
constexpr int kMaxPools = 16;

struct Entry {
    CBucketBase* pool = nullptr;
    char* ready = nullptr;
    bool wanted = false;
};

struct Preparer {
    std::mutex lock;
    std::condition_variable wake;
    Entry entries[kMaxPools];
    int count = 0;
    bool started = false;
};

// Never destroyed: the thread may still wait on it while the process ends. Made in static
// storage, not on the heap, because a pool asks for it under its own lock.
Preparer& State() {
    alignas(Preparer) static unsigned char storage[sizeof(Preparer)];
    static Preparer* const state = new (storage) Preparer;
    return *state;
}

Entry* Find(Preparer& state, const CBucketBase* pool) {
    for (int i = 0; i < state.count; ++i) {
        if (state.entries[i].pool == pool) return &state.entries[i];
    }
    return nullptr;
}

[[noreturn]] void Run() {
    Preparer& state = State();
    std::unique_lock lock(state.lock);
    for (;;) {
        Entry* next = nullptr;
        state.wake.wait(lock, [&] {
            for (int i = 0; i < state.count && !next; ++i) {
                if (state.entries[i].wanted && !state.entries[i].ready) next = &state.entries[i];
            }
            return next != nullptr;
        });
        CBucketBase* pool = next->pool;
        lock.unlock();
        char* page = pool->MakePage();
        lock.lock();
        // Entries are only ever added, so `next` still names this pool. A page that could not be
        // had is asked for again at the pool's next take.
        next->ready = page;
        next->wanted = false;
    }
}

}  // namespace

void PagePreparer_Add(CBucketBase* pool) {
    Preparer& state = State();
    bool start = false;
    {
        std::lock_guard guard(state.lock);
        if (Find(state, pool) || state.count == kMaxPools) return;
        state.entries[state.count++] = {pool, nullptr, true};
        start = !state.started;
        state.started = true;
    }
    // Outside the lock: starting a thread allocates, and an allocation may take a page here.
    if (start) std::thread(Run).detach();
    state.wake.notify_one();
}

char* PagePreparer_Take(CBucketBase* pool) {
    Preparer& state = State();
    char* page = nullptr;
    {
        std::lock_guard guard(state.lock);
        Entry* entry = Find(state, pool);
        if (!entry) return nullptr;
        page = entry->ready;
        entry->ready = nullptr;
        entry->wanted = true;
    }
    state.wake.notify_one();
    return page;
}

bool PagePreparer_HasPage(const CBucketBase* pool) {
    Preparer& state = State();
    std::lock_guard guard(state.lock);
    const Entry* entry = Find(state, pool);
    return entry && entry->ready;
}
