#pragma once

#include <cstdint>

// The smallest power of two at or above n; 0 for 0.
uint64_t Support_NextPowerOfTwo(uint64_t n);

// A new memory-manager text holding the folder part of the path: everything before its last '/'
// or '\', plus that separator when asked. The empty text when there is no separator or nothing
// would be left.
char* Support_GetFilePath(const char* path, bool keepSeparator);

// a brought into [0, b) for angles and looping frame positions; a as it is when b <= 0 or it is
// already in range.
float Math_FModPositive(float a, float b);

// Comparator of a binary search over tables whose entries start with a 32-bit unsigned key.
int Compare_UInt32(const void* a, const void* b);
