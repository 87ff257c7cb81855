#include "runtime/gc/GCCollect.h"

#include "runtime/gc/GCGeneration.h"
#include "runtime/gc/GCPolicy.h"
#include "runtime/gc/GCSlotTable.h"
#include "runtime/gc/GCSweep.h"
#include "runtime/gc/GCThread.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/threads/Timing.h"
#include "runtime/values/Value.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// The entries marked before the clock is first read follow the allocation rate: this many per new
// object, smoothed over steps by this weight.
constexpr double kBudgetPerNewObject = 3.0;
constexpr double kBudgetSmoothing = 0.02;
constexpr int32_t kOldestGeneration = GC_GENERATION_COUNT - 1;
// What gc_collect collects: every generation but the one that loading the game fills.
constexpr int32_t kRequestedGeneration = 3;

// The marking functions name the pass's shared state by its short name.
using Step = GCStep;

// Entries still on the work list lose their queued mark, so that nothing refers to objects that
// may be freed before the next collection starts.
void DropWorkList() {
    GCWorkList& list = g_GC.workList;
    for (int32_t i = list.processed; i < list.count; ++i) {
        if (list.entries[i].kind == GCMarkEntry::OBJECT) list.entries[i].object->flags &= ~OBJECT_FLAG_QUEUED;
    }
    list.count = list.processed = 0;
}

// Sets of young generations grow while much is stored into old objects and are rarely emptied:
// those below the collected generation are shrunk when sparse. Every large set's coming growth is
// prepared a slice at a time, counting the younger set that a collection will merge into it.
void PrepareRememberedSets(int32_t generation) {
    constexpr int32_t minimum = GCGeneration::kRememberedSetCapacity;
    GCGeneration* generations = GC_Generations();
    for (int32_t h = 0; h < generation; ++h) {
        GCGeneration::ObjectSet* set = generations[h].rememberedSet;
        if (set->capacity > minimum && set->count * minimum < set->capacity) set->Shrink(minimum);
    }
    for (int32_t h = 0; h < GC_GENERATION_COUNT; ++h)
        generations[h].PrepareGrowth(h > 0 ? generations[h - 1].rememberedSet->count : 0);
}

int64_t SaturatingAdd(int64_t time, int64_t budget) {
    int64_t sum;
    if (!__builtin_add_overflow(time, budget, &sum)) return sum;
    return budget > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// Starts marking generation g over the slots that generations 0..g occupy, from g's remembered set.
void StartCollection(Step& step) {
    const int32_t g = step.generation;
    GCGeneration* generations = GC_Generations();
    ++g_GC.stamp;
    g_GC.collectedGeneration = g;
    generations[g].traversalTime = 0;
    int32_t lowest = GCGeneration::kEmptyLowest;
    int32_t highest = GCGeneration::kEmptyHighest;
    for (int32_t h = 0; h <= g; ++h) {
        lowest = std::min(lowest, generations[h].lowestSlot);
        highest = std::max(highest, generations[h].highestSlot);
    }
    g_GC.rangeStart = highest >= lowest ? lowest : 0;
    g_GC.rangeEnd = highest >= lowest ? highest + 1 : 0;
    // Only the range's bits are read once marking ends: an idle frame's collection of an empty
    // young generation clears nothing.
    g_GC.bitmap.ClearSlots(g_GC.rangeStart, g_GC.rangeEnd);
    DropWorkList();
    g_GC.visited = 0;
    g_GC.inProgress = true;
    step.started = true;
    // A large set is mostly empty slots in no order: every slot's key is written as the next
    // entry, which only an occupied slot keeps, so that the walk does not branch on each slot.
    GCWorkList& list = g_GC.workList;
    const GCGeneration::ObjectSet& set = *generations[g].rememberedSet;
    list.Reserve(set.count + 1);
    GCMarkEntry entry;
    entry.kind = GCMarkEntry::ROOT;
    entry.forced = 1;
    GCMarkEntry* next = list.entries + list.count;
    for (int32_t i = 0; i < set.capacity; ++i) {
        entry.object = set.elements[i].key;
        *next = entry;
        next += set.elements[i].hash != 0;
    }
    list.count = int32_t(next - list.entries);
}

// Marks one entry. False when it found its object marked already: roots are entered without the
// queued flag, so an object may be queued again before its root entry comes, and such an entry is
// no work.
bool MarkEntry(Step& step, const GCMarkEntry& entry, int32_t bits) {
    TVObjectBase* object = entry.object;
    switch (entry.kind) {
    case GCMarkEntry::OBJECT: {
        g_GC.forced = entry.forced != 0;
        const bool marked = object->Mark(g_GC.bitmap.words, bits);
        object->flags &= ~OBJECT_FLAG_QUEUED;
        return marked || object->visitStamp != g_GC.stamp;
    }
    case GCMarkEntry::ROOT:
        // The oldest root counts only for a collection that starts and ends in one step.
        if (step.started && object->generation == step.generation)
            step.maximumAge = std::max(step.maximumAge, int32_t(g_GC.stamp - object->creationStamp));
        g_GC.forced = true;
        return object->Mark(g_GC.bitmap.words, bits);
    default:
        Value_QueueMark(entry.value);
        return true;
    }
}

// Marks from the work list; false when the step's time ran out first.
bool MarkWorkList(Step& step) {
    const int32_t live = step.liveCount;
    if (g_GC.previousLiveCount >= 0) {
        g_GC.markBudget = std::max(0, live - g_GC.previousLiveCount) * kBudgetPerNewObject * kBudgetSmoothing +
                          (1.0 - kBudgetSmoothing) * g_GC.markBudget;
    }
    g_GC.previousLiveCount = live;
    const double minimum = g_GC.markBudget;

    GCWorkList& list = g_GC.workList;
    const int32_t bits = g_GCSlotTable.capacity;
    int64_t marked = 0;
    GC_SetQueueAhead(true);
    for (;;) {
        if (list.processed == list.count) {
            GC_FlushQueueAhead();
            if (list.processed == list.count) break;
        }
        GC_PrefetchAhead(list.processed, list.count, [&](int32_t i) {
            const GCMarkEntry& ahead = list.entries[i];
            return ahead.kind == GCMarkEntry::VALUE ? nullptr : ahead.object;
        });
        // A copy: marking appends to the list, which may move it.
        const GCMarkEntry entry = list.entries[list.processed++];
        if (!MarkEntry(step, entry, bits)) continue;
        ++marked;
        if (!step.complete && GC_StepOutOfTime(marked, minimum, step.deadline)) {
            GC_SetQueueAhead(false);
            return false;
        }
    }
    GC_SetQueueAhead(false);
    return true;
}

// A collection whose finishing was left to the step after the one that ended its marking, and the
// oldest root it measured when that step had started it (the policy's figures read as if it had
// ended there); -1 when not measured.
struct DeferredFinish {
    bool deferred = false;
    int32_t maximumAge = -1;
};
DeferredFinish s_deferredFinish;

// Marking that ends past the step's deadline leaves the finishing (dispose methods, sweep,
// promotion, compaction) to the next step, so that no step both marks its share and finishes. The
// collection stays in progress meanwhile: the write barrier keeps its marks right, and the next
// step marks whatever the barrier queued and then finishes, whatever the time, so that a store
// between every two steps cannot hold the collection open. A step that freed nothing first and
// took fewer entries than a clock interval's worth does not read the clock again: an idle frame's
// collection stays one step.
bool FinishingOverruns(const Step& step, bool freed, int32_t entries) {
    if (step.complete || s_deferredFinish.deferred || (!freed && entries < GC_CLOCK_INTERVAL) ||
        Timing_Now() < step.deadline)
        return false;
    s_deferredFinish.deferred = true;
    if (step.started) s_deferredFinish.maximumAge = step.maximumAge;
    return true;
}

// Freeing what earlier sweeps left follows marking, and is left out of a step that finishes a
// collection, so that it does not add to the longest steps; but a step right after one that
// finished frees first, so that freeing goes on when every step finishes a collection.
void GC_CollectionPass(int32_t g, int32_t frame, bool complete, bool freeFirst) {
    Step step{g, complete, Timing_Now(), 0, g_GCSlotTable.liveCount};
    step.deadline = SaturatingAdd(step.start, g_GC.settings.targetFrameTime);
    const bool freed = freeFirst && GC_FreeLeftovers(step);
    g_GC.bitmap.Resize(g_GCSlotTable.capacity, false);
    if (!g_GC.inProgress) StartCollection(step);
    const int32_t processed = g_GC.workList.processed;
    if (!MarkWorkList(step) || FinishingOverruns(step, freed, g_GC.workList.processed - processed)) {
        if (!freeFirst) GC_FreeLeftovers(step);
        GC_Generations()[g].traversalTime += Timing_Now() - step.start;
        return;
    }
    if (s_deferredFinish.maximumAge >= 0) step.maximumAge = s_deferredFinish.maximumAge;
    GC_FinishCollection(step, frame);
}

}  // namespace

void GC_EndCollection() {
    s_deferredFinish = DeferredFinish{};
    g_GC.inProgress = false;
    g_GC.collectedGeneration = GC_NO_GENERATION;
    g_GC.rangeStart = g_GC.rangeEnd = 0;
    DropWorkList();
}

void GC_Collect(int32_t generation) {
    GCSettings& settings = g_GC.settings;
    if (!settings.automaticCollection && !settings.collectRequested) return;
    const bool finishedLastStep = g_GC.finishedThisStep;
    g_GC.finishedThisStep = false;
    bool complete = false;
    if (settings.collectRequested || generation >= 0) {
        if (g_GC.inProgress) GC_EndCollection();
        complete = true;
        settings.collectRequested = false;
    }
    if (!g_GC.inProgress) {
        const int32_t chosen = generation >= 0 ? generation : g_GC.nextGeneration;
        if (chosen > kOldestGeneration) return;
        g_GC.nextGeneration = chosen;
        PrepareRememberedSets(chosen);
    }
    const int32_t g = g_GC.nextGeneration;
    GC_CollectionPass(g, g_GC.frameCounter, complete, finishedLastStep);
    if (g_GC.inProgress) return;
    g_GC.generationCollected = g;
    g_GC.nextGeneration = GC_ChooseNextGeneration(g);
    ++g_GC.frameCounter;
}

void GC_RequestCollection() {
    g_GC.settings.collectRequested = true;
    g_GC.nextGeneration = kRequestedGeneration;
}

void GC_CollectAll() {
    GCSettings& settings = g_GC.settings;
    if (settings.headless) return;
    const bool automatic = settings.automaticCollection;
    settings.automaticCollection = true;
    GC_Collect(kOldestGeneration);
    settings.automaticCollection = automatic;
    GC_WaitForThread();
}

