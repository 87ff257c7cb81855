#pragma once

#include <cstdint>

namespace platform {

// Bytes the C heap has handed out and not yet taken back, in every arena and in blocks it mapped
// directly (large blocks). The memory manager reports this as its "used" total.
int64_t HeapStats_BytesInUse();

}  // namespace platform
