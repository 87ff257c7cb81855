#include "platform/threads/Sleep.h"

#include <cerrno>
#include <sched.h>
#include <time.h>

namespace platform {

void Sleep_Microseconds(int64_t microseconds) {
    if (microseconds <= 0) {
        sched_yield();
        return;
    }
    timespec remaining;
    remaining.tv_sec = time_t(microseconds / 1000000);
    remaining.tv_nsec = long(microseconds % 1000000) * 1000;
    // A signal handler cuts the sleep short; carry on with what is left.
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &remaining, &remaining) == EINTR) {
    }
}

}  // namespace platform
