#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Bytes the C heap has handed out and not yet taken back, in every arena and in blocks it mapped
// directly (large blocks). The memory manager reports this as its "used" total.
int64_t HeapStats_BytesInUse();

// Keeps memory the C heap takes back for its next blocks, large ones included, instead of giving
// it to the system: taking fresh pages costs a fault on each first touch, which the collector's
// steps cannot afford when a table grows.
void HeapStats_RetainFreedMemory();

// Asks the system to back the block, and with `ahead` the untouched heap memory that follows it,
// with large pages: the memory manager's pool pages hold every small object, and a walk over many
// of them (marking, freeing) otherwise misses the address-translation cache on nearly every
// object. Memory touched before the advice gets them later, from the system's own background
// work; memory touched after it faults a whole large page in at once.
void HeapStats_PreferLargePages(const void* block, size_t size, bool ahead);

}  // namespace platform
