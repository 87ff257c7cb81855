#pragma once

#include <cstdint>

struct TVObjectBase;

// One step of the collector, run once per frame with -1: it starts a collection of the generation
// the policy chose, or continues the one in progress, marking for at most the target frame time;
// once marking is done it runs dispose methods, sweeps, promotes and compacts, in the next step
// when marking ended past the step's time. A sweep unlinks every dead object at once; on the main
// thread, freeing them is left to the following steps, within their budget and after their
// marking; a step that finishes a collection frees nothing unless the step before it finished one
// too, and then frees first. With a generation of 0 to 4 it collects that generation completely at
// once and frees everything left to free. Nothing happens while automatic collection is off,
// unless gc_collect asked for a collection.
void GC_Collect(int32_t generation);

// Ends the collection in progress, if any: whatever it has not freed is left to the next one.
void GC_EndCollection();

// gc_collect: the next step abandons any collection in progress and collects generation 3
// completely, even with automatic collection off.
void GC_RequestCollection();

// Collects everything once (shutdown, game restart), even with automatic collection off, and
// waits for the collector thread to finish. Nothing when running headless.
void GC_CollectAll();

// Frees one unreachable object on the main thread: a plain object goes back to its kind's free
// list, any other is deleted. Its weak references are cleared.
void GC_FreeObject(TVObjectBase* object, bool keepSmallMap);
