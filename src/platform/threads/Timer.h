#pragma once

#include <cstdint>

namespace platform {

// Blocks the calling thread until the monotonic clock (Clock_Microseconds) reaches the due time.
// Returns at once when the due time has passed or the wait cannot be made.
void Timer_WaitUntil(int64_t dueMicroseconds);

}  // namespace platform
