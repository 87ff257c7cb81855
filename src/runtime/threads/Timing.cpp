#include "runtime/threads/Timing.h"

#include "platform/Clock.h"

namespace {
int64_t StartCount() {
    static const int64_t start = platform::Clock_Microseconds();
    return start;
}
}  // namespace

void Timing_Init() { StartCount(); }

// The start is read first: the first call of a process would otherwise be free to read the clock
// before the start is taken, and answer a time below zero.
int64_t Timing_Now() {
    const int64_t start = StartCount();
    return platform::Clock_Microseconds() - start;
}

int64_t Timing_StartCount() { return StartCount(); }
