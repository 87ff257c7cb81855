#pragma once

#include <cstdint>

// Sleeps the microseconds (at most 3 s; nothing for 0 or less) on the timer. A precise sleep wakes
// the sleep margin before it is due and spins out the rest pumping the window's messages, so that
// the frame starts on time and the window stays responsive. Any thread; only the main thread pumps.
void Timing_SleepMicroseconds(int64_t microseconds, bool precise);

// The frame loop's wait: the same sleep.
inline void Timing_Wait(int64_t microseconds, bool precise) { Timing_SleepMicroseconds(microseconds, precise); }
