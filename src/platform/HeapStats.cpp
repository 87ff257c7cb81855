#include "platform/HeapStats.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <cstddef>
// From the sanitizer runtime (sanitizer/allocator_interface.h, not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#define RUNNER_SANITIZER_HEAP 1
#else
#include <malloc.h>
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
#endif
}

}  // namespace platform
