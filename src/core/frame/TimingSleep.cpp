#include "core/frame/TimingSleep.h"

#include "core/startup/RunnerSettings.h"
#include "core/frame/Window.h"
#include "runtime/threads/Timing.h"

#include <algorithm>

namespace {

constexpr int64_t kLongestSleep = 3000000;
// The spin sleeps on the timer between pumps, never longer than this: the window still sees its
// messages every millisecond, and the processor is neither kept busy for the margin nor woken
// dozens of times a frame. The last slice ends at the due time whatever the slice's length.
constexpr int64_t kSpinSlice = 1000;

}  // namespace

void Timing_SleepMicroseconds(int64_t microseconds, bool precise) {
    if (microseconds <= 0) return;
    microseconds = std::min(microseconds, kLongestSleep);
    const int64_t start = Timing_Now();
    const int64_t due = start + microseconds;
    if (!precise) {
        Timing_TimerWaitUntil(due);
        return;
    }
    // A negative margin would sleep past the due time.
    const int64_t margin = std::max<int64_t>(0, int64_t(g_RunnerSettings.sleepMargin) * 1000);
    if (microseconds > margin) Timing_TimerWaitUntil(due - margin);
    for (;;) {
        Run_PumpMessages();
        const int64_t now = Timing_Now();
        // A clock read before the start ends the spin as well as one at the due time.
        if (now < start || now >= due) return;
        Timing_TimerWaitUntil(std::min(now + kSpinSlice, due));
    }
}
