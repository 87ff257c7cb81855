#include "platform/HeapStats.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <cstddef>
// From the sanitizer runtime (sanitizer/allocator_interface.h, not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#define RUNNER_SANITIZER_HEAP 1
#else
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <new>
#endif

namespace platform {

int64_t HeapStats_BytesInUse() {
#ifdef RUNNER_SANITIZER_HEAP
    // Under a sanitizer the C heap is the sanitizer's allocator, which glibc's figures do not see.
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    // glibc: uordblks counts the chunks in use in all arenas; hblkhd the blocks of mmap'd memory,
    // where the memory manager's pool pages (128 KiB and more) usually land.
    struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
#endif
}

void HeapStats_RetainFreedMemory() {
#ifndef RUNNER_SANITIZER_HEAP
    // Blocks up to the largest threshold glibc allows come from the arenas, and their top is
    // trimmed only past a size no frame's garbage reaches.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    // The heap grows well ahead of its blocks, so that the memory after a pool page is mapped,
    // and so advised for large pages, before anything touches it.
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
#endif
}

#ifndef RUNNER_SANITIZER_HEAP
namespace {

constexpr uintptr_t kLargePage = 2 * 1024 * 1024;

uintptr_t SmallPage() {
    static const uintptr_t size = uintptr_t(sysconf(_SC_PAGESIZE));
    return size;
}

void Advise(uintptr_t start, uintptr_t end, int advice) {
    // Parts of the range that are not mapped are skipped; the advice is only a preference.
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, advice);
}

// The stretches advised ahead of their first touch, merged where they meet, so that ending the
// advice reaches exactly them; under the lock. Pages are made in a handful of arenas, each growing
// upwards, so a few entries hold them all.
struct AheadRanges {
    std::mutex lock;
    uintptr_t start[16] = {};
    uintptr_t end[16] = {};
    int count = 0;
    bool ended = false;
};

// Never destroyed: pools make pages until the process ends.
AheadRanges& Ahead() {
    alignas(AheadRanges) static unsigned char storage[sizeof(AheadRanges)];
    static AheadRanges* const ranges = new (storage) AheadRanges;
    return *ranges;
}

// Enters [start, end) unless full; false then.
bool Record(AheadRanges& ranges, uintptr_t start, uintptr_t end) {
    for (int i = 0; i < ranges.count; ++i) {
        if (start <= ranges.end[i] && ranges.start[i] <= end) {
            ranges.start[i] = std::min(ranges.start[i], start);
            ranges.end[i] = std::max(ranges.end[i], end);
            return true;
        }
    }
    if (ranges.count == int(std::size(ranges.start))) return false;
    ranges.start[ranges.count] = start;
    ranges.end[ranges.count] = end;
    ++ranges.count;
    return true;
}

}  // namespace
#endif

bool HeapStats_PreferLargePagesAhead([[maybe_unused]] const void* block, [[maybe_unused]] size_t size) {
#ifdef RUNNER_SANITIZER_HEAP
    return false;
#else
    // A large page is used only where nothing in its 2 MiB was touched before the advice, and the
    // heap grows upwards: the advice reaches this far past the block, for the blocks that follow.
    constexpr uintptr_t kAhead = 8 * kLargePage;
    // The heap's arenas other than the first are mappings of this size aligned to it: the advice
    // stays inside the one that holds the block.
    constexpr uintptr_t kArenaSpan = 64 * 1024 * 1024;
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    const uintptr_t start = (address + SmallPage() - 1) & ~(SmallPage() - 1);
    const uintptr_t last = address + size - 1;
    const uintptr_t end = std::min(((last | (kLargePage - 1)) + 1) + kAhead, (last | (kArenaSpan - 1)) + 1);
    AheadRanges& ranges = Ahead();
    std::lock_guard guard(ranges.lock);
    if (ranges.ended || !Record(ranges, start, end)) return false;
    Advise(start, end, MADV_HUGEPAGE);
    return true;
#endif
}

void HeapStats_PreferLargePages([[maybe_unused]] const void* block, [[maybe_unused]] size_t size) {
#ifndef RUNNER_SANITIZER_HEAP
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    Advise((address + SmallPage() - 1) & ~(SmallPage() - 1), address + size, MADV_HUGEPAGE);
#endif
}

void HeapStats_EndLargePagesAhead() {
#ifndef RUNNER_SANITIZER_HEAP
    AheadRanges& ranges = Ahead();
    std::lock_guard guard(ranges.lock);
    // Large pages already faulted in stay; only the untouched rest takes small pages from now on.
    for (int i = 0; i < ranges.count; ++i) Advise(ranges.start[i], ranges.end[i], MADV_NOHUGEPAGE);
    ranges.count = 0;
    ranges.ended = true;
#endif
}

}  // namespace platform
