#pragma once

#include <cstdint>

namespace platform {

// The periods, in milliseconds, that the system's sleeping timer can be asked for.
struct TimerCaps {
    int32_t minimumPeriod;
    int32_t maximumPeriod;
};

// The finest period is the monotonic clock's resolution rounded up to a whole millisecond.
TimerCaps TimerResolution_GetCaps();

// Asks for sleeps at least this fine. Sleeps here are as fine as the clock already, so there is
// nothing to change; true.
bool TimerResolution_Begin(int32_t period);
void TimerResolution_End(int32_t period);

}  // namespace platform
