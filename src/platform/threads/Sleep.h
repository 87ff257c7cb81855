#pragma once

#include <cstdint>

namespace platform {

// Suspends the calling thread for at least the given time; 0 or less only yields the processor.
void Sleep_Microseconds(int64_t microseconds);

}  // namespace platform
