#pragma once

// Per-thread caches of free elements of the memory manager's own pools; internal to the manager.
//
// A pooled allocation or free touches only the calling thread's cache, with no lock and no shared
// write. The caches trade elements with their pool in batches under the pool's lock: a cache that
// runs dry takes half its capacity, one that fills gives half back. Elements waiting in a cache
// are free: the pool statistics add them back (`PoolCache_CachedCount`), so the counters stay exact
// when read. A thread gives its elements back when it ends.

#include "runtime/memory/Bucket.h"

#include <cstdint>

inline constexpr int kPoolCacheSlots = 8;

// Pops an element of pool `slot` (adding pages when the pool is empty); null when none could be
// had. `pool` is the pool of that slot.
void* PoolCache_Alloc(CBucketBase* pool, int slot);
// Pushes an element of pool `slot` that Alloc handed out.
void PoolCache_Free(CBucketBase* pool, int slot, void* element);
// Elements of pool `slot` waiting in the caches of every thread.
int64_t PoolCache_CachedCount(int slot);
