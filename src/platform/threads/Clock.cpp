/*
 * Folds the seconds and nanoseconds of CLOCK_MONOTONIC into one count, rounding down.
 */
#include "platform/threads/Clock.h"

#include <time.h>

namespace platform {

int64_t Clock_Microseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace platform
