#include "platform/MemoryPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

namespace {

uintptr_t PageSize() {
    static const uintptr_t size = uintptr_t(sysconf(_SC_PAGESIZE));
    return size;
}

}  // namespace

bool MemoryPages_BytesBeforeAreMapped(const void* address, size_t count) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    const uintptr_t mask = PageSize() - 1;
    if ((a & mask) >= count) return true;
    if (a < count) return false;
    // mincore fails with ENOMEM when the page is not mapped.
    unsigned char resident;
    return mincore(reinterpret_cast<void*>((a - count) & ~mask), 1, &resident) == 0;
}

}  // namespace platform
