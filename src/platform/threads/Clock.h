#pragma once

#include <cstdint>

namespace platform {

// Microseconds on the monotonic clock; only differences are meaningful.
int64_t Clock_Microseconds();

}  // namespace platform
