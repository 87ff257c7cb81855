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

// Asks the system to back the block, and the untouched heap memory that follows it, with large
// pages before anything touches them: the memory manager's pool pages hold every small object, and
// a walk over many of them (marking, freeing) otherwise misses the address-translation cache on
// nearly every object. Memory touched after the advice faults a whole large page in at once, which
// can cost milliseconds: fine while a game loads, not in a frame. False, and nothing advised, once
// HeapStats_EndLargePagesAhead was called.
bool HeapStats_PreferLargePagesAhead(const void* block, size_t size);

// Asks for large pages behind a block that is already touched, and nothing past it: the system's
// own background work moves it to them later, away from any frame.
void HeapStats_PreferLargePages(const void* block, size_t size);

// From now on frames run: no advice reaches ahead of a first touch any more, and memory advised
// ahead that is still untouched takes small pages, so that no frame that grows the heap faults a
// large page in.
void HeapStats_EndLargePagesAhead();

}  // namespace platform
