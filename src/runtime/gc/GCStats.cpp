/*
 * Builds a fresh snapshot on each call from the collector's global state and a walk over the whole
 * slot table, so it belongs on the main thread.
 */
#include "runtime/gc/GCStats.h"

#include "runtime/gc/GCGeneration.h"
#include "runtime/gc/GCSlotTable.h"
#include "runtime/gc/GCThread.h"
#include "runtime/objects/ObjectBase.h"

GCStats GC_GetStats() {
    GCStats stats;
    if (g_GC.finishedThisStep) {
        const GCGeneration& last = GC_Generations()[g_GC.generationCollected];
        stats.objectsTouched = last.visited;
        stats.objectsCollected = last.freed;
        stats.traversalTime = last.traversalTime;
    }
    stats.collectionTime = GC_LastBatchTime();
    stats.gcFrame = g_GC.frameCounter;
    stats.generationCollected = g_GC.generationCollected;
    // Swept objects still waiting to be freed are not counted, because the sweep has already
    // nulled their entries.
    for (int32_t slot = 0; slot < g_GCSlotTable.capacity; ++slot) {
        if (const TVObjectBase* object = g_GCSlotTable.entries[slot]) ++stats.objectsInGeneration[object->generation];
    }
    return stats;
}
