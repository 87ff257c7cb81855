#pragma once

#include <cstdint>

// What one zip request may claim, whatever its archive or its files say: the number of entries an
// extracted archive may hold, and the bytes that one extraction writes or one save gathers. Tests
// shorten them.
struct ZipLimits {
    int64_t maxEntries = 10'000;
    int64_t maxBytes = int64_t(256) << 20;
};

// Read from the main thread and from the zip jobs.
ZipLimits Zip_GetLimits();
void Zip_SetLimits(const ZipLimits& limits);
