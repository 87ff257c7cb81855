#pragma once

#include <cstdint>

// One call of the collection pass: what its marking and its finishing share.
struct GCStep {
    int32_t generation;
    bool complete;  // no time budget
    int64_t start;
    int64_t deadline;
    int32_t liveCount;        // slot-table live count when the step began
    int32_t maximumAge = 0;   // oldest root of the collected generation, when it started in this step
    bool started = false;     // the collection started in this step
};

// Frees, within the step's budget, what earlier sweeps left on the main thread, and releases what
// the collector thread handed back once it is idle. Answers whether there was anything to do.
bool GC_FreeLeftovers(const GCStep& step);

// Ends a collection whose marking is done: dispose methods, the sweep, promotion, compaction and
// the policy's figures. Returns early, leaving the collection in progress, while the collector
// thread still frees the last sweep's garbage in a step that is not complete.
void GC_FinishCollection(GCStep& step, int32_t frame);
