#pragma once

#include <cstddef>
#include <cstdint>

// The runner's one source of dynamic memory: size-class pools for small requests,
// tracked C-heap blocks for the rest. Every call names the source file and line that asked (not
// stored). Every function may be called from any thread, before main and after it returns.
//
// Requests of 1-512 bytes come from seven pools (8, 16, 32, 64, 128, 256 and 512-byte elements),
// exactly 16384 bytes from an eighth; every other size is a heap block: a C-heap block of size + 32
// bytes whose header holds the size and the markers 0xDEADC0DE and 0xBAADB00B. Until
// MemoryManager_Init every allocation is a heap block.

class CBucketBase;

// Enables the pools (created on the first allocation after it). Idempotent.
void MemoryManager_Init();
// From now on each of the manager's pools has its next page made ahead on a thread of its own, so
// that a pool that runs out in a frame does not pay there for fresh memory; and no page asks for
// large pages before its first touch any more (see HeapStats_EndLargePagesAhead). Called once the
// game is loaded: what loading makes takes large pages.
void MemoryManager_PreparePagesAhead();

// Null for size 0. clear zeroes the returned bytes. On failure: null, after the usage lines and
// "Memory allocation failed: Attempting to allocate %llu bytes\n" have gone to the installed
// allocation-failure handler (nothing when none is installed). Sizes of 4 GiB and more fail: the
// block header holds a 32-bit size.
void* MemoryManager_Alloc(size_t size, const char* file, int line, bool clear);
// Nothing for null. A pool element goes back to its pool, a heap block (directly or through the
// aligned marker) to the C heap; any other pointer is handed to the C heap's free unchanged.
void MemoryManager_Free(void* pointer);
// Null pointer: a cleared MemoryManager_Alloc. Size 0: frees, null. The same size as the block's
// (a pool element's size is its element size): the same pointer. Otherwise a new cleared block
// with the old contents copied up to the smaller size and the old block freed; when that
// allocation fails the old block stays and null is returned. A pointer that is not the
// manager's stops the process ("Why are we reallocing a block that we didn't alloc?!").
void* MemoryManager_Realloc(void* pointer, size_t size, const char* file, int line);
// The bytes a block of this manager holds: a pool element's size, a heap block's size. 0 for null
// and for any other pointer.
size_t MemoryManager_UsableSize(void* pointer);
// Reallocates *pointer and stores the result back into it.
void MemoryManager_ReallocPtr(void** pointer, size_t size, const char* file, int line);
// size bytes at a multiple of alignment (a power of two; 0 counts as 1), taken from an allocation
// of size + alignment - 1 bytes; free, realloc and the block test find the real block through a
// marker. Null for size 0 or a bad alignment, and on failure, which it does not report.
void* MemoryManager_AllocAligned(size_t size, size_t alignment, const char* file, int line, bool clear);
// True for a heap block of this manager, directly or through the aligned marker; false for null,
// pool elements and memory from any other allocator (whose 20 bytes before the pointer must be
// readable).
bool MemoryManager_IsBlock(const void* pointer);

// Entry points with fixed tags, for code that stands in for the C library's functions.
void* MemoryManager_Malloc(size_t size);                    // not cleared
void* MemoryManager_Calloc(size_t count, size_t size);      // cleared; null when count x size overflows
void* MemoryManager_ReallocUntagged(void* pointer, size_t size);
// Copy of a NUL-terminated text in a cleared block of length + 1; null for null.
char* MemoryManager_StrDup(const char* text, const char* file = "Platform/MemoryManager", int line = 0);

// Allocation-failure handler: receives the failure text on the thread whose allocation failed,
// with none of the manager's locks held, so it may allocate, report, or throw. The first-stage
// set-up installs one that hands the text to Error_Report. Returns the previous handler.
using MemoryManager_AllocFailureHandler = void (*)(const char* text);
MemoryManager_AllocFailureHandler MemoryManager_SetAllocFailureHandler(MemoryManager_AllocFailureHandler handler);

// used = bytes the C heap has in use less the free bytes of every pool; free = the free bytes of
// every pool (MemoryManager_BucketFreeBytes plus the value-cell pool's); peak = the peak of the
// heap-block byte counter. Any output may be null.
void MemoryManager_GetMemoryInfo(int64_t* used, int64_t* free, int64_t* peak);
// Sum over the pools (the eight of the manager and every registered one) of free elements x
// element size, each read under its pool's lock.
int64_t MemoryManager_BucketFreeBytes();
// Passes each non-zero figure of MemoryManager_GetMemoryInfo to callback (may be null) as
// "totalUsed", "free" and "peakUsage"; unless quiet, also writes them to the release console:
// "Total memory used = %lld (0x%08llx) bytes %.2fMB\n", "Free memory = ..." and
// "Peak memory used = ...".
using MemoryManager_UsageCallback = void (*)(void* context, const char* name, int64_t value);
void MemoryManager_DumpUsage(MemoryManager_UsageCallback callback, void* context, bool quiet);
// Hook for a memory trace stream; no trace stream is ever opened, so it has no effect.
void MemoryManager_LogEvent(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Flag-0 pools that live with their owners (the interpreter's stacks) register here so that their
// free bytes count in MemoryManager_BucketFreeBytes. At most 8; false when full.
bool MemoryManager_RegisterBucket(CBucketBase* bucket);
// The value-cell pool of object members keeps its own free count (ValuePool_FreeBytes); until its owner
// installs it here, its share of the free total is 0.
using MemoryManager_FreeBytesHook = int64_t (*)();
void MemoryManager_SetValuePoolFreeBytesHook(MemoryManager_FreeBytesHook hook);

// Counters, for tests and benchmarks.
struct MemoryManagerCounters {
    int64_t heapBytes;   // requested bytes of the heap blocks now live (pool pages included)
    int32_t heapBlocks;  // heap blocks now live
    int64_t peakBytes;   // the highest heapBytes has been; never lowered
};
MemoryManagerCounters MemoryManager_GetCounters();

struct MemoryManagerPoolInfo {
    uint32_t elementSize;
    uint32_t pageSize;
    int32_t elementsInUse;
    int32_t freeElements;
    int32_t pages;
};
// The manager's own pools, in size order: 8, 16, 32, 64, 128, 256, 512, 16384.
constexpr int kMemoryManagerPoolCount = 8;
// False for an index out of range. Before the pools exist every count is 0.
bool MemoryManager_GetPoolInfo(int index, MemoryManagerPoolInfo* info);
// The pool a request of this size comes from once the pools are enabled, or -1 for a heap block.
int MemoryManager_PoolIndexForSize(size_t size);
// Whether a pool's free list was found corrupt (the process stops right after it is set).
bool MemoryManager_IsCorrupt();
