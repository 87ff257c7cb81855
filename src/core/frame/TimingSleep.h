#pragma once

#include <cstdint>

// Sleeps the microseconds (at most 3 s; nothing for 0 or less). With pump, the sleep stops the
// sleep margin short and the rest is spun out pumping the window's messages, so that the frame
// starts on time and the window stays responsive.
void Timing_SleepMicroseconds(int64_t microseconds, bool pump);
