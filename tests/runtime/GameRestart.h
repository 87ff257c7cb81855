#pragma once

#include "runtime/gc/GCCollect.h"
#include "runtime/gc/GCGeneration.h"
#include "runtime/gc/GCThread.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/objects/Method.h"

// Ends the test's game as a restart does: the global object, the shared prototypes and the cached
// function objects are forgotten and everything they held is collected, with the collector's
// settings and pacing back to their start. Objects keep members by variable id, so a test that
// empties the variable name tables calls this too: what an earlier test left would otherwise
// answer to names that now mean something else.
inline void RestartGame() {
    GC_ResetGlobals();
    Method_ResetCaches();
    // The second takes what the first left to dispose methods.
    GC_CollectAll();
    GC_CollectAll();
    GC_StopThread();
    GC_ResetGenerations();
    g_GC.settings = GCSettings{};
    g_GC.freeOnThread = true;
    // The marking budget learned the ended game's allocation rate; the next starts without it.
    g_GC.markBudget = 0.0;
    g_GC.previousLiveCount = -1;
}
