/*
 * Builds a by-value snapshot of the collector's figures: the results of a collection only in a
 * step that finished one, the timing, frame and object counts on each call.
 */
#include "runtime/GCStats.h"

#include "runtime/GCGeneration.h"
#include "runtime/GCSlotTable.h"
#include "runtime/GCThread.h"
#include "runtime/ObjectBase.h"

GCStats GC_GetStats() {
    GCStats stats;
    // Otherwise these three figures keep the values GCStats starts with.
    if (g_GC.finishedThisStep) {
        const GCGeneration& last = GC_Generations()[g_GC.generationCollected];
        stats.objectsTouched = last.visited;
        stats.objectsCollected = last.freed;
        stats.traversalTime = last.traversalTime;
    }
    stats.collectionTime = GC_LastBatchTime();
    stats.gcFrame = g_GC.frameCounter;
    stats.generationCollected = g_GC.generationCollected;
    // Walks the whole slot table, so the cost follows its capacity; empty slots are null and
    // skipped.
    for (int32_t slot = 0; slot < g_GCSlotTable.capacity; ++slot) {
        if (const TVObjectBase* object = g_GCSlotTable.entries[slot]) ++stats.objectsInGeneration[object->generation];
    }
    return stats;
}
