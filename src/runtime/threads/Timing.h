#pragma once

#include <cstdint>

// Starts the clock; the first use of Timing_Now does it too.
void Timing_Init();
// Microseconds since timing started.
int64_t Timing_Now();
// The raw clock count taken when timing started (seeds the random generator with Timing_Now).
int64_t Timing_StartCount();

// Blocks the calling thread until Timing_Now reaches the due time (at once when it has passed):
// the timer wait under every sleep of the runner.
void Timing_TimerWaitUntil(int64_t due);

// The clock and the timer wait under the timing functions: the platform's monotonic clock and
// timer, or, in tests, a stepped clock and a recorder. Both count microseconds on the same scale.
struct TimingDevice {
    int64_t (*read)();
    void (*waitUntil)(int64_t due);
};
// Installs the device (null members restore the platform's) and starts timing again from it.
// Only while no other thread reads the clock.
void Timing_SetDevice(TimingDevice device);
