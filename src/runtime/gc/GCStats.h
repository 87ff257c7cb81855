#pragma once

#include "runtime/gc/GarbageCollector.h"

#include <cstdint>

// The collector's figures as gc_get_stats reports them.
struct GCStats {
    // Of the last collected generation; 0 unless a collection finished in the last step.
    int32_t objectsTouched = 0;
    int32_t objectsCollected = 0;
    int64_t traversalTime = 0;  // microseconds
    int64_t collectionTime = 0;  // microseconds of the collector thread's last batch
    int32_t gcFrame = 0;
    int32_t generationCollected = 0;
    int32_t objectsInGeneration[GC_GENERATION_COUNT] = {};  // live objects, counted over the slot table
};

GCStats GC_GetStats();
