#pragma once

#include <cstddef>

namespace platform {

// Whether the count bytes just before address lie in mapped memory. Cheap when they share the
// address's page (always mapped if the address is); otherwise asks the kernel about the previous
// page. For code that must peek before a pointer it did not necessarily allocate.
bool MemoryPages_BytesBeforeAreMapped(const void* address, size_t count);

}  // namespace platform
