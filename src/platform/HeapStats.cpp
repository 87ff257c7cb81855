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

void HeapStats_PreferLargePages([[maybe_unused]] const void* block, [[maybe_unused]] size_t size,
                                [[maybe_unused]] bool ahead) {
#ifndef RUNNER_SANITIZER_HEAP
    // A large page is used only where nothing in its 2 MiB was touched before the advice, and the
    // heap grows upwards: the advice reaches this far past the block, for the blocks that follow.
    constexpr uintptr_t kLargePage = 2 * 1024 * 1024;
    constexpr uintptr_t kAhead = 8 * kLargePage;
    // The heap's arenas other than the first are mappings of this size aligned to it: the advice
    // stays inside the one that holds the block.
    constexpr uintptr_t kArenaSpan = 64 * 1024 * 1024;
    static const uintptr_t smallPage = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    const uintptr_t start = (address + smallPage - 1) & ~(smallPage - 1);
    const uintptr_t last = address + size - 1;
    const uintptr_t end =
        ahead ? std::min(((last | (kLargePage - 1)) + 1) + kAhead, (last | (kArenaSpan - 1)) + 1) : last + 1;
    // Parts of the range that are not mapped are skipped; the advice is only a preference.
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
}

}  // namespace platform
