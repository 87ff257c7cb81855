#include "runtime/threads/Timing.h"

#include "platform/Clock.h"

namespace {
int64_t StartCount() {
    static const int64_t start = platform::Clock_Microseconds();
    return start;
}
}  // namespace

void Timing_Init() { StartCount(); }

int64_t Timing_Now() { return platform::Clock_Microseconds() - StartCount(); }

int64_t Timing_StartCount() { return StartCount(); }
