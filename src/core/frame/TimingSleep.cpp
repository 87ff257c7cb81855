#include "core/frame/TimingSleep.h"

#include "core/startup/RunnerSettings.h"
#include "core/frame/Window.h"
#include "platform/Sleep.h"
#include "runtime/threads/Timing.h"

void Timing_SleepMicroseconds(int64_t microseconds, bool pump) {
    constexpr int64_t kLongest = 3000000;
    if (microseconds <= 0) return;
    if (microseconds > kLongest) microseconds = kLongest;
    if (!pump) {
        platform::Sleep_Microseconds(microseconds);
        return;
    }
    const int64_t start = Timing_Now();
    // The sleep itself is whole milliseconds.
    const int64_t sleepMilliseconds = (microseconds - int64_t(g_RunnerSettings.sleepMargin) * 1000) / 1000;
    if (sleepMilliseconds > 0) platform::Sleep_Microseconds(sleepMilliseconds * 1000);
    for (;;) {
        Run_PumpMessages();
        const int64_t elapsed = Timing_Now() - start;
        if (elapsed >= microseconds || elapsed < 0) return;
    }
}
