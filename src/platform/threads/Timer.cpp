#include "platform/threads/Timer.h"

#include <cerrno>
#include <time.h>

namespace platform {

void Timer_WaitUntil(int64_t dueMicroseconds) {
    if (dueMicroseconds <= 0) return;
    timespec due;
    due.tv_sec = time_t(dueMicroseconds / 1000000);
    due.tv_nsec = long(dueMicroseconds % 1000000) * 1000;
    // An absolute due time survives a signal: the wait resumes towards the same instant.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
    }
}

}  // namespace platform
