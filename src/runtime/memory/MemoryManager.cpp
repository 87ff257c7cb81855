#include "runtime/memory/MemoryManager.h"

#include "platform/HeapStats.h"
#include "platform/MemoryPages.h"
#include "runtime/memory/Bucket.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManagerInternal.h"
#include "runtime/memory/PagePreparer.h"
#include "runtime/memory/PoolCache.h"
#include "runtime/threads/Mutex.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

// Lock order: a realloc lock, then a pool's "BucketMutex", then "MemoryManagerMutex". Nothing
// takes a bucket lock while holding "MemoryManagerMutex", and no console output or handler call
// happens while any of these is held (a console may take its own lock and allocate).

namespace {

constexpr const char* kSelfFile = "Platform/MemoryManager";
constexpr int kNewLine = 1856;

// ---- Heap blocks ------------------------------------------------------------------------------

constexpr uint32_t kMarkerA = 0xDEADC0DE;
constexpr uint32_t kMarkerB = 0xBAADB00B;
constexpr uint32_t kAlignedMarker = 0x1234ABCD;
constexpr uint32_t kAlignedDistanceBit = 0x80000000u;
constexpr size_t kHeaderSize = 32;
// The header keeps a 32-bit size.
constexpr size_t kMaxHeapBlockSize = 0xFFFFFFFFu;

struct HeapHeader {
    uint64_t zero;
    uint32_t size;
    uint32_t markerA;  // 20 bytes before the caller's address
    uint32_t markerB;  // 16 bytes before it
    uint32_t unused[3];  // left unwritten by the layout; zeroed here so that no stale aligned
                         // marker can be read from them
};
static_assert(sizeof(HeapHeader) == kHeaderSize);

// Reads before a pointer that may not be the manager's: for a foreign pointer these bytes belong to
// someone else (the sanitizers would flag them), and at the start of a mapping they may not exist.
__attribute__((no_sanitize("address", "thread"))) uint32_t ReadU32(const void* address) {
    uint32_t value;
    __builtin_memcpy(&value, address, sizeof value);
    return value;
}

void WriteU32(void* address, uint32_t value) { std::memcpy(address, &value, sizeof value); }

HeapHeader* HeaderOf(const void* pointer) {
    return reinterpret_cast<HeapHeader*>(const_cast<char*>(static_cast<const char*>(pointer)) - kHeaderSize);
}

bool HasHeapMarkers(const void* pointer) {
    const char* p = static_cast<const char*>(pointer);
    if (!platform::MemoryPages_BytesBeforeAreMapped(p, 20)) return false;
    return ReadU32(p - 20) == kMarkerA && ReadU32(p - 16) == kMarkerB;
}

// The real block behind an aligned address, or null when the aligned marker is not there.
char* AlignedBlockOf(const void* pointer) {
    const char* p = static_cast<const char*>(pointer);
    if (!platform::MemoryPages_BytesBeforeAreMapped(p, 8)) return nullptr;
    if (ReadU32(p - 8) != kAlignedMarker) return nullptr;
    const uint32_t marked = ReadU32(p - 4);
    const uint32_t distance = marked & ~kAlignedDistanceBit;
    // Aligned heap blocks move by a multiple of 16 (see MemoryManager_AllocAligned).
    if (!(marked & kAlignedDistanceBit) || distance < 16 || distance % 16 != 0) return nullptr;
    return const_cast<char*>(p) - distance;
}

// ---- Locks ------------------------------------------------------------------------------------

// Function-local statics: created thread-safely on first use, from any thread, also before main.
// Mutex holds only a pointer, so nothing is destroyed at exit and the manager keeps working while
// other statics are torn down.
Mutex* ManagerMutex() {
    static Mutex* const mutex = [] {
        static Mutex holder;
        Mutex_Create(&holder, "MemoryManagerMutex");
        return &holder;
    }();
    return mutex;
}

constexpr int kReallocLockCount = 32;

Mutex* ReallocLockFor(const void* pointer) {
    static Mutex* const locks = [] {
        static Mutex holders[kReallocLockCount];
        MutexLock lock(ManagerMutex());
        for (Mutex& holder : holders) Mutex_Create(&holder, "MemoryManagerReallocMutex");
        return holders;
    }();
    const uintptr_t p = reinterpret_cast<uintptr_t>(pointer);
    return &locks[(((p >> 8) ^ p) * 7) & (kReallocLockCount - 1)];
}

// ---- Counters (under ManagerMutex) ------------------------------------------------------------

int64_t s_heapBytes = 0;
int32_t s_heapBlocks = 0;
int64_t s_peakBytes = 0;

std::atomic<MemoryManager_AllocFailureHandler> s_failureHandler{nullptr};
std::atomic<MemoryManager_FreeBytesHook> s_valuePoolFreeBytes{nullptr};
std::atomic<bool> s_corrupt{false};

// ---- Pools ------------------------------------------------------------------------------------

constinit CBucket<8, 128 * 1024, 1> s_pool8;
constinit CBucket<16, 256 * 1024, 1> s_pool16;
constinit CBucket<32, 256 * 1024, 1> s_pool32;
constinit CBucket<64, 512 * 1024, 1> s_pool64;
constinit CBucket<128, 512 * 1024, 1> s_pool128;
constinit CBucket<256, 1024 * 1024, 1> s_pool256;
constinit CBucket<512, 2 * 1024 * 1024, 1> s_pool512;
constinit CBucket<16384, 256 * 1024, 1> s_pool16384;

static_assert(kPoolCacheSlots == kMemoryManagerPoolCount);

CBucketBase* const s_pools[kMemoryManagerPoolCount] = {
    &s_pool8, &s_pool16, &s_pool32, &s_pool64, &s_pool128, &s_pool256, &s_pool512, &s_pool16384,
};

std::atomic<bool> s_poolsEnabled{false};
std::atomic<bool> s_poolsCreated{false};

// The pools' locks are made on the first pooled allocation, under "MemoryManagerMutex".
void EnsurePools() {
    static const bool ready = [] {
        MutexLock lock(ManagerMutex());
        for (CBucketBase* pool : s_pools) pool->Init();
        s_poolsCreated.store(true, std::memory_order_release);
        return true;
    }();
    (void)ready;
}

// Read-only callers (statistics) must not create the pools.
bool PoolsCreated() { return s_poolsCreated.load(std::memory_order_acquire); }

constexpr int kMaxRegisteredBuckets = 8;
std::atomic<CBucketBase*> s_registeredBuckets[kMaxRegisteredBuckets] = {};

// ---- Page table -------------------------------------------------------------------------------
//
// {first byte, last byte} of every page of the manager's pools, sorted by address. Written under
// "MemoryManagerMutex"; read without a lock, as a sequence lock: a writer makes the sequence odd
// while it shifts entries, and a reader that saw it change (or odd) searches again. Pages are
// only ever added, and a grown array never frees the old one (readers may still be in it; the
// arrays grow by half, so the old ones together are about twice the current one at most), so a
// reader never touches freed memory. This keeps "MemoryManagerMutex" off the free path of pool
// elements.

struct PageRange {
    uintptr_t first;
    uintptr_t last;
};

std::atomic<uint32_t> s_pageSequence{0};
std::atomic<PageRange*> s_pageRanges{nullptr};
std::atomic<uint32_t> s_pageCount{0};
uint32_t s_pageCapacity = 0;  // under ManagerMutex
// Outgrown arrays, kept (and reachable, for leak checkers) for readers that may still be in them.
// Growing by half from 16, 64 of them cover more pages than any address space holds.
PageRange* s_retiredRanges[64] = {};
uint32_t s_retiredCount = 0;  // under ManagerMutex

// Acquire loads keep the reader's second look at the sequence after its reads of the entries;
// release stores keep the writer's entries after its odd sequence. (Free on x86; no fences.)
uintptr_t LoadEntry(uintptr_t& field) { return std::atomic_ref<uintptr_t>(field).load(std::memory_order_acquire); }
void StoreEntry(uintptr_t& field, uintptr_t value) {
    std::atomic_ref<uintptr_t>(field).store(value, std::memory_order_release);
}

// The pages each thread found, by the 128 KiB stretch of address space the pointer lies in (no
// page is smaller, so a stretch meets at most two pages). Pages are never removed, so an entry
// stays right. A walk that frees objects frees their maps, items and strings too, over pages of
// every pool: most of them are found here without the search.
struct FoundPage {
    uintptr_t first = 0, last = 0;
    CBucketBase* pool = nullptr;
    int slot = -1;  // of one of the manager's own pools, -1 for a pool registered by someone else
};
constexpr int kFoundPageShift = 17;
constexpr uintptr_t kFoundPages = 512;
constinit thread_local FoundPage t_foundPages[kFoundPages];

// The slot of one of the manager's own pools, or -1 for a pool registered by someone else.
int OwnPoolSlot(const CBucketBase* pool) {
    for (int slot = 0; slot < kMemoryManagerPoolCount; ++slot) {
        if (s_pools[slot] == pool) return slot;
    }
    return -1;
}

// The pool whose page holds the pointer (null when none does) and its slot.
struct PagePool {
    CBucketBase* pool;
    int slot;
};
PagePool FindPagePool(const void* pointer) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    FoundPage& found = t_foundPages[(address >> kFoundPageShift) % kFoundPages];
    if (address - found.first <= found.last - found.first && found.pool) return {found.pool, found.slot};
    for (;;) {
        const uint32_t sequence = s_pageSequence.load(std::memory_order_acquire);
        if (sequence & 1) continue;
        // Count first: a reader that sees a new count also sees the array that holds it.
        const uint32_t count = s_pageCount.load(std::memory_order_acquire);
        PageRange* ranges = s_pageRanges.load(std::memory_order_acquire);
        uint32_t low = 0, high = count;
        while (low < high) {
            const uint32_t middle = low + (high - low) / 2;
            if (LoadEntry(ranges[middle].first) <= address) low = middle + 1;
            else high = middle;
        }
        uintptr_t page = 0;
        if (low > 0 && address <= LoadEntry(ranges[low - 1].last)) page = LoadEntry(ranges[low - 1].first);
        if (s_pageSequence.load(std::memory_order_relaxed) != sequence) continue;
        if (!page) return {nullptr, -1};
        CBucketBase* pool;
        std::memcpy(&pool, reinterpret_cast<const char*>(page) + sizeof(char*), sizeof pool);
        found = {page, LoadEntry(ranges[low - 1].last), pool, OwnPoolSlot(pool)};
        return {pool, found.slot};
    }
}

// ---- Allocation -------------------------------------------------------------------------------

void* HeapAlloc(size_t size, bool clear) {
    if (size > kMaxHeapBlockSize) return nullptr;
    void* raw = clear ? std::calloc(1, size + kHeaderSize) : std::malloc(size + kHeaderSize);
    if (!raw) return nullptr;
    HeapHeader header = {};
    header.size = uint32_t(size);
    header.markerA = kMarkerA;
    header.markerB = kMarkerB;
    std::memcpy(raw, &header, sizeof header);
    {
        MutexLock lock(ManagerMutex());
        s_heapBytes += int64_t(size);
        ++s_heapBlocks;
        s_peakBytes = std::max(s_peakBytes, s_heapBytes);
    }
    return static_cast<char*>(raw) + kHeaderSize;
}

int PoolIndexForSize(size_t size) {
    if (size <= 512) return size <= 8 ? 0 : int(std::bit_width(size - 1)) - 3;
    return size == 16384 ? 7 : -1;
}

// MemoryManager_Alloc without the failure report, for callers that hold a lock.
void* AllocUnreported(size_t size, bool clear) {
    if (size == 0) return nullptr;
    if (s_poolsEnabled.load(std::memory_order_acquire)) {
        const int index = PoolIndexForSize(size);
        if (index >= 0) {
            EnsurePools();
            void* element = PoolCache_Alloc(s_pools[index], index);
            if (element && clear) std::memset(element, 0, s_pools[index]->ElementSize());
            return element;
        }
    }
    return HeapAlloc(size, clear);
}

struct MemoryInfo {
    int64_t used, free, peak;
};

MemoryInfo TakeMemoryInfo() {
    MemoryInfo info;
    // Pool locks first and one at a time, then "MemoryManagerMutex": never nested the other way.
    info.free = MemoryManager_BucketFreeBytes();
    if (MemoryManager_FreeBytesHook hook = s_valuePoolFreeBytes.load()) info.free += hook();
    info.used = platform::HeapStats_BytesInUse() - info.free;
    MutexLock lock(ManagerMutex());
    info.peak = s_peakBytes;
    return info;
}

void WriteUsageLines(const MemoryInfo& info) {
    static const struct {
        const char* format;
        int64_t MemoryInfo::*field;
    } kLines[] = {
        {"Total memory used = %lld (0x%08llx) bytes %.2fMB\n", &MemoryInfo::used},
        {"Free memory = %lld (0x%08llx) bytes %.2fMB\n", &MemoryInfo::free},
        {"Peak memory used = %lld (0x%08llx) bytes %.2fMB\n", &MemoryInfo::peak},
    };
    for (const auto& line : kLines) {
        const int64_t value = info.*line.field;
        if (value == 0) continue;
        g_ReleaseConsole->Output(line.format, (long long)value, (unsigned long long)value,
                                 double(value) / 1024.0 / 1024.0);
    }
}

// Called with no lock of the manager held: the handler may allocate, report or throw.
void ReportAllocFailure(size_t size) {
    const MemoryManager_AllocFailureHandler handler = s_failureHandler.load();
    if (!handler) return;
    WriteUsageLines(TakeMemoryInfo());
    char text[1024];
    std::snprintf(text, sizeof text, "Memory allocation failed: Attempting to allocate %llu bytes\n",
                  (unsigned long long)size);
    handler(text);
}

// Heap block, aligned block or foreign pointer; the pointer's realloc lock is held.
void FreeNonPooled(void* pointer) {
    char* block = nullptr;
    {
        MutexLock lock(ManagerMutex());
        char* real = static_cast<char*>(pointer);
        if (!HasHeapMarkers(real)) {
            char* aligned = AlignedBlockOf(pointer);
            real = aligned && HasHeapMarkers(aligned) ? aligned : nullptr;
            if (real) WriteU32(static_cast<char*>(pointer) - 8, 0);
        }
        if (real) {
            HeapHeader* header = HeaderOf(real);
            s_heapBytes -= header->size;
            --s_heapBlocks;
            // Stale markers in freed memory could later pass a foreign pointer for a block.
            header->markerA = 0;
            header->markerB = 0;
            block = reinterpret_cast<char*>(header);
        }
    }
    std::free(block ? block : pointer);
}

// An element of one of the manager's own pools goes to the thread's cache; false for any other
// pointer.
bool FreeToThreadCache(void* pointer, PagePool found) {
    if (found.slot < 0) return false;
    PoolCache_Free(found.pool, found.slot, pointer);
    return true;
}

// The pointer's realloc lock is held.
void FreeLocked(void* pointer) {
    const PagePool found = FindPagePool(pointer);
    if (FreeToThreadCache(pointer, found) || (found.pool && found.pool->Free(pointer))) return;
    FreeNonPooled(pointer);
}

// The usable size behind a pointer of this manager; false for any other pointer.
bool BlockSize(void* pointer, size_t* size) {
    if (CBucketBase* pool = FindPagePool(pointer).pool) {
        *size = pool->GetElementSize();
        return true;
    }
    MutexLock lock(ManagerMutex());
    if (HasHeapMarkers(pointer)) {
        *size = HeaderOf(pointer)->size;
        return true;
    }
    char* real = AlignedBlockOf(pointer);
    if (real && HasHeapMarkers(real)) {
        // Only the bytes from the aligned address to the end of the real block are the caller's.
        *size = HeaderOf(real)->size - size_t(static_cast<char*>(pointer) - real);
        return true;
    }
    return false;
}

// Moves the block of the given size to a new one of `size` bytes, cleared past the old contents,
// and frees it with freeBlock once that is made; frees it and answers null for a size of 0. A
// failed allocation leaves it as it was and answers null; the caller reports it.
template <typename FreeBlock>
void* ResizeBlock(void* pointer, size_t oldSize, size_t size, FreeBlock&& freeBlock) {
    if (size == oldSize) return pointer;
    if (size == 0) {
        freeBlock(pointer);
        return nullptr;
    }
    void* result = AllocUnreported(size, true);
    if (result) {
        std::memcpy(result, pointer, std::min(oldSize, size));
        freeBlock(pointer);
    }
    return result;
}

}  // namespace

// ---- Services for the pools -------------------------------------------------------------------

void* MemoryManager_AllocPage(size_t size) { return HeapAlloc(size, false); }

bool MemoryManager_PreferLargePagesAhead(void* page, size_t size) {
    return platform::HeapStats_PreferLargePagesAhead(page, size);
}

void MemoryManager_PreferLargePages(void* page, size_t size) { platform::HeapStats_PreferLargePages(page, size); }

// No realloc lock: the caller holds a pool's lock, and nobody else knows the page yet.
void MemoryManager_FreePage(void* page) { FreeNonPooled(page); }

bool MemoryManager_RegisterPage(const void* first, const void* last) {
    const PageRange entry = {reinterpret_cast<uintptr_t>(first), reinterpret_cast<uintptr_t>(last)};
    MutexLock lock(ManagerMutex());
    const uint32_t count = s_pageCount.load(std::memory_order_relaxed);
    PageRange* ranges = s_pageRanges.load(std::memory_order_relaxed);
    if (count == s_pageCapacity) {
        const uint32_t capacity = s_pageCapacity ? s_pageCapacity + s_pageCapacity / 2 : 16;
        // The C heap, not the manager: this runs inside a pool's page allocation.
        auto* grown = static_cast<PageRange*>(std::malloc(capacity * sizeof(PageRange)));
        if (!grown) return false;
        if (count) std::memcpy(grown, ranges, count * sizeof(PageRange));
        if (ranges) {
            if (s_retiredCount == std::size(s_retiredRanges)) {
                std::free(grown);
                return false;
            }
            s_retiredRanges[s_retiredCount++] = ranges;
        }
        s_pageRanges.store(grown, std::memory_order_release);
        s_pageCapacity = capacity;
        ranges = grown;
    }
    uint32_t position = 0;
    while (position < count && ranges[position].first < entry.first) ++position;

    s_pageSequence.fetch_add(1, std::memory_order_relaxed);
    for (uint32_t i = count; i > position; --i) {
        StoreEntry(ranges[i].first, ranges[i - 1].first);
        StoreEntry(ranges[i].last, ranges[i - 1].last);
    }
    StoreEntry(ranges[position].first, entry.first);
    StoreEntry(ranges[position].last, entry.last);
    s_pageCount.store(count + 1, std::memory_order_release);
    s_pageSequence.fetch_add(1, std::memory_order_release);
    return true;
}

void MemoryManager_SetCorrupt() { s_corrupt.store(true); }

void MemoryManager_StopProcess() {
    std::fflush(stdout);
    std::fflush(stderr);
    std::abort();
}

// ---- Public interface -------------------------------------------------------------------------

void MemoryManager_Init() {
    ManagerMutex();
    platform::HeapStats_RetainFreedMemory();
    s_poolsEnabled.store(true, std::memory_order_release);
}

void MemoryManager_PreparePagesAhead() {
    platform::HeapStats_EndLargePagesAhead();
    EnsurePools();
    for (CBucketBase* pool : s_pools) PagePreparer_Add(pool);
}

void* MemoryManager_Alloc(size_t size, const char* /*file*/, int /*line*/, bool clear) {
    void* result = AllocUnreported(size, clear);
    if (!result && size != 0) ReportAllocFailure(size);
    return result;
}

// A pool element is freed without any lock: freeing a block while another thread reallocates it
// is the caller's fault whatever the manager does, and the thread's cache needs no lock.
void MemoryManager_Free(void* pointer) {
    if (!pointer || FreeToThreadCache(pointer, FindPagePool(pointer))) return;
    MutexLock lock(ReallocLockFor(pointer));
    FreeLocked(pointer);
}

void* MemoryManager_Realloc(void* pointer, size_t size, const char* file, int line) {
    if (!pointer) return MemoryManager_Alloc(size, file, line, true);
    void* result = nullptr;
    // An element of the manager's own pools is moved without a lock, as it is freed without one:
    // arrays grow through here, element by element.
    if (const PagePool found = FindPagePool(pointer); found.slot >= 0) {
        result = ResizeBlock(pointer, found.pool->ElementSize(), size,
                             [found](void* block) { PoolCache_Free(found.pool, found.slot, block); });
    } else {
        MutexLock lock(ReallocLockFor(pointer));
        size_t oldSize = 0;
        if (!BlockSize(pointer, &oldSize)) {
            lock.MutexLock_Release();
            g_ReleaseConsole->Output("Why are we reallocing a block that we didn't alloc?!\n");
            MemoryManager_StopProcess();
        }
        result = ResizeBlock(pointer, oldSize, size, FreeLocked);
    }
    if (!result && size != 0) ReportAllocFailure(size);
    return result;
}

size_t MemoryManager_UsableSize(void* pointer) {
    if (!pointer) return 0;
    size_t size = 0;
    return BlockSize(pointer, &size) ? size : 0;
}

void MemoryManager_ReallocPtr(void** pointer, size_t size, const char* file, int line) {
    *pointer = MemoryManager_Realloc(*pointer, size, file, line);
}

void* MemoryManager_AllocAligned(size_t size, size_t alignment, const char* /*file*/, int /*line*/, bool clear) {
    if (size == 0) return nullptr;
    if (alignment == 0) alignment = 1;
    // The distance to the real block must fit the marker's 31 bits.
    if (!std::has_single_bit(alignment) || alignment > (size_t(1) << 30)) return nullptr;
    if (size > kMaxHeapBlockSize - (alignment - 1)) return nullptr;

    char* block = static_cast<char*>(AllocUnreported(size + alignment - 1, false));
    if (!block) return nullptr;
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    char* aligned = block + (((address + alignment - 1) & ~uintptr_t(alignment - 1)) - address);
    if (aligned != block) {
        // Only heap blocks move: a pool element is aligned to its size, which is at least the
        // alignment, and a heap block is 16-byte aligned, so the distance is 16 or more and the
        // 8-byte marker lies inside the block.
        const size_t distance = size_t(aligned - block);
        if (distance < 16 || distance % 16 != 0) {  // a C heap that breaks the 16-byte promise
            MemoryManager_Free(block);
            return nullptr;
        }
        // No stale heap markers may stand 20 and 16 bytes before the aligned address.
        char* wipe = std::max(block, aligned - 24);
        std::memset(wipe, 0, size_t(aligned - 8 - wipe));
        WriteU32(aligned - 8, kAlignedMarker);
        WriteU32(aligned - 4, uint32_t(distance) | kAlignedDistanceBit);
    }
    if (clear) std::memset(aligned, 0, size);
    return aligned;
}

bool MemoryManager_IsBlock(const void* pointer) {
    if (!pointer) return false;
    // A pool element's neighbour may hold any bytes, markers included.
    if (FindPagePool(pointer).pool) return false;
    MutexLock lock(ManagerMutex());
    if (HasHeapMarkers(pointer)) return true;
    const char* real = AlignedBlockOf(pointer);
    return real && HasHeapMarkers(real);
}

void* MemoryManager_Malloc(size_t size) { return MemoryManager_Alloc(size, kSelfFile, 1012, false); }

void* MemoryManager_Calloc(size_t count, size_t size) {
    size_t total;
    if (__builtin_mul_overflow(count, size, &total)) return nullptr;
    return MemoryManager_Alloc(total, kSelfFile, kNewLine, true);
}

void* MemoryManager_ReallocUntagged(void* pointer, size_t size) {
    return MemoryManager_Realloc(pointer, size, kSelfFile, 0);
}

char* MemoryManager_StrDup(const char* text, const char* file, int line) {
    if (!text) return nullptr;
    const size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MemoryManager_Alloc(length, file, line, true));
    if (copy) std::memcpy(copy, text, length);
    return copy;
}

MemoryManager_AllocFailureHandler MemoryManager_SetAllocFailureHandler(MemoryManager_AllocFailureHandler handler) {
    return s_failureHandler.exchange(handler);
}

void MemoryManager_GetMemoryInfo(int64_t* used, int64_t* free, int64_t* peak) {
    const MemoryInfo info = TakeMemoryInfo();
    if (used) *used = info.used;
    if (free) *free = info.free;
    if (peak) *peak = info.peak;
}

int64_t MemoryManager_BucketFreeBytes() {
    int64_t total = 0;
    if (PoolsCreated()) {
        for (int slot = 0; slot < kMemoryManagerPoolCount; ++slot) {
            CBucketBase* pool = s_pools[slot];
            total += pool->FreeBytes() + PoolCache_CachedCount(slot) * pool->GetElementSize();
        }
    }
    for (auto& slot : s_registeredBuckets) {
        if (CBucketBase* bucket = slot.load()) total += bucket->FreeBytes();
    }
    return total;
}

void MemoryManager_DumpUsage(MemoryManager_UsageCallback callback, void* context, bool quiet) {
    // The figures are taken first; the callback and the console run with no lock held.
    const MemoryInfo info = TakeMemoryInfo();
    if (callback) {
        if (info.used) callback(context, "totalUsed", info.used);
        if (info.free) callback(context, "free", info.free);
        if (info.peak) callback(context, "peakUsage", info.peak);
    }
    if (!quiet) WriteUsageLines(info);
}

void MemoryManager_LogEvent(const char* /*format*/, ...) {}

bool MemoryManager_RegisterBucket(CBucketBase* bucket) {
    for (auto& slot : s_registeredBuckets) {
        CBucketBase* expected = nullptr;
        if (slot.compare_exchange_strong(expected, bucket)) return true;
    }
    return false;
}

void MemoryManager_SetValuePoolFreeBytesHook(MemoryManager_FreeBytesHook hook) { s_valuePoolFreeBytes.store(hook); }

MemoryManagerCounters MemoryManager_GetCounters() {
    MutexLock lock(ManagerMutex());
    return {s_heapBytes, s_heapBlocks, s_peakBytes};
}

bool MemoryManager_GetPoolInfo(int index, MemoryManagerPoolInfo* info) {
    if (index < 0 || index >= kMemoryManagerPoolCount) return false;
    CBucketBase* pool = s_pools[index];
    info->elementSize = pool->GetElementSize();
    info->pageSize = pool->PageSize();
    const bool created = PoolsCreated();
    // Elements waiting in the threads' caches are free.
    const int32_t cached = created ? int32_t(PoolCache_CachedCount(index)) : 0;
    info->elementsInUse = created ? pool->ElementsInUse() - cached : 0;
    info->freeElements = created ? pool->FreeElements() + cached : 0;
    info->pages = created ? pool->PageCount() : 0;
    return true;
}

int MemoryManager_PoolIndexForSize(size_t size) { return PoolIndexForSize(size); }

bool MemoryManager_IsCorrupt() { return s_corrupt.load(); }
