/*
 * Allocates and frees the sample buffers of the reverb's two filters, one buffer per filter, freed
 * with it.
 */
#include "audio/effects/ReverbFilters.h"

#include "runtime/memory/MemoryManager.h"

#include <new>

namespace {

// Throws instead of returning null, because the filters' Process methods use the buffer unchecked.
float* AllocateSamples(uint64_t size) {
    auto* samples = static_cast<float*>(MemoryManager_Alloc(sizeof(float) * size_t(size), __FILE__, __LINE__, true));
    if (!samples) throw std::bad_alloc();
    return samples;
}

}  // namespace

CombFilter::CombFilter(uint64_t size) : buffer_(AllocateSamples(size)), size_(size) {}
CombFilter::~CombFilter() { MemoryManager_Free(buffer_); }

AllpassFilter::AllpassFilter(uint64_t size) : buffer_(AllocateSamples(size)), size_(size) {}
AllpassFilter::~AllpassFilter() { MemoryManager_Free(buffer_); }
