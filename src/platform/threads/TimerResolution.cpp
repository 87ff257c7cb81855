#include "platform/threads/TimerResolution.h"

#include <time.h>

namespace platform {

namespace {
// The longest period any caller may ask for: a second.
constexpr int32_t kMaximumPeriod = 1000;
}  // namespace

TimerCaps TimerResolution_GetCaps() {
    timespec resolution{};
    int32_t minimum = 1;
    if (clock_getres(CLOCK_MONOTONIC, &resolution) == 0 && resolution.tv_sec == 0) {
        minimum = int32_t((resolution.tv_nsec + 999999) / 1000000);
        if (minimum < 1) minimum = 1;
    }
    return {minimum, kMaximumPeriod};
}

bool TimerResolution_Begin(int32_t /*period*/) { return true; }

void TimerResolution_End(int32_t /*period*/) {}

}  // namespace platform
