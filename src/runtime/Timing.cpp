/*
 * The first call fixes the start, so it returns nearly zero.
 */
#include "runtime/Timing.h"

#include "platform/Clock.h"

int64_t Timing_Now() {
    static const int64_t start = platform::Clock_Microseconds();
    return platform::Clock_Microseconds() - start;
}
