#pragma once

#include <cstdint>

// Microseconds since timing started (the first call).
int64_t Timing_Now();
