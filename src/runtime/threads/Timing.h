#pragma once

#include <cstdint>

// Starts the clock; the first use of Timing_Now does it too.
void Timing_Init();
// Microseconds since timing started.
int64_t Timing_Now();
// The raw clock count taken when timing started (seeds the random generator with Timing_Now).
int64_t Timing_StartCount();
