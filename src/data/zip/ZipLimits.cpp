/*
 * Keeps the zip limits in two independent atomics that start from ZipLimits' defaults, so jobs
 * read them without a lock.
 */
#include "data/zip/ZipLimits.h"

#include <atomic>

namespace {

std::atomic<int64_t> s_maxEntries{ZipLimits{}.maxEntries};
std::atomic<int64_t> s_maxBytes{ZipLimits{}.maxBytes};

}  // namespace

ZipLimits Zip_GetLimits() { return {s_maxEntries.load(), s_maxBytes.load()}; }

void Zip_SetLimits(const ZipLimits& limits) {
    s_maxEntries = limits.maxEntries;
    s_maxBytes = limits.maxBytes;
}
