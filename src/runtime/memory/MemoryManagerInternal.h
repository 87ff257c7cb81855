#pragma once

// What the pools (Bucket.cpp) need from the memory manager; not for other callers.

#include <cstddef>

// A heap block of the manager (header, counters) for a pool page. Never reports a failure: the
// pool's caller does that once every lock is released.
void* MemoryManager_AllocPage(size_t size);
// Asks for large pages for an untouched page and the heap past it while nothing is made ahead
// (see MemoryManager_PreparePagesAhead); false, and nothing asked, afterwards. A large page's
// first touch faults all of it in at once, which took milliseconds on the thread that makes pages
// ahead, all of it counted against the frames it ran beside.
bool MemoryManager_PreferLargePagesAhead(void* page, size_t size);
// Asks for large pages behind a page that is already touched, and nothing past it.
void MemoryManager_PreferLargePages(void* page, size_t size);
// Returns a page that could not be registered.
void MemoryManager_FreePage(void* page);
// Enters a flag-1 pool's page, [first, last] inclusive, in the page table. False when the table
// could not grow.
bool MemoryManager_RegisterPage(const void* first, const void* last);
// Sets the process-wide corruption flag.
void MemoryManager_SetCorrupt();
// Ends the process after a fatal memory error: flushes the consoles' standard output, then aborts.
[[noreturn]] void MemoryManager_StopProcess();
