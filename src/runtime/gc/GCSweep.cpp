#include "runtime/gc/GCSweep.h"

#include "runtime/diagnostics/Console.h"
#include "runtime/gc/GCCollect.h"
#include "runtime/gc/GCGeneration.h"
#include "runtime/gc/GCSlotTable.h"
#include "runtime/gc/GCThread.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/containers/GrowByDoubling.h"
#include "runtime/objects/JSConversions.h"
#include "runtime/objects/JSProperties.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/ObjectPool.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/threads/Timing.h"
#include "runtime/values/Value.h"
#include "runtime/code/ValueCall.h"
#include "runtime/code/VariableNames.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>

namespace {

// Objects that sweeps on the main thread have unlinked (weak referrers cleared, slot released) and
// that later steps free within their budget, so that no step frees a whole collection's garbage.
// Freeing a dead object releases the arrays it holds, which may be dead as well: so arrays release
// their items only once every other object of the batch is freed, and are deleted only once every
// array of the batch has released its items. An object dead in one sweep never holds an array that
// an earlier sweep found dead, so sweeps that come while a batch is being freed wait in the next.
struct PendingFrees {
    GrowingArray<TVObjectBase*> objects;
    int32_t objectsFreed = 0;
    GrowingArray<RefDynamicArrayOfRValue*> arrays;
    int32_t arraysReleased = 0;
    int32_t arraysDeleted = 0;

    bool Empty() const { return objects.count == 0 && arrays.count == 0; }
};

PendingFrees s_pendingBatches[2];
PendingFrees* s_freeing = &s_pendingBatches[0];  // the batch that steps are freeing
PendingFrees* s_swept = &s_pendingBatches[1];    // what sweeps found since it began

bool FreeOnThread() { return g_GC.freeOnThread && GC_ThreadStarted(); }


void CallDisposeMethod(TVObjectBase* object, RValue method) {
    RValue result;
    Value_InitUnset(&result);
    Value_CallMethodOnSelf(object, &result, &method, 0, nullptr);
    Value_Free(&result);
}

// Gives every dead object of the collection its dispose method ("@@Dispose@@", and "dispose" of
// a plain struct) before anything is freed, so that the methods only meet live objects. Answers
// whether any ran: the objects they reached may be reachable again.
bool RunDisposeMethods(int32_t g) {
    // Whether the names were ever met, looked up again only when names were entered since: two
    // string lookups were a good share of a collection with nothing to do.
    static uint32_t version = Variable_NamesVersion() - 1;
    static bool hidden = false;
    static bool plain = false;
    if (version != Variable_NamesVersion()) {
        version = Variable_NamesVersion();
        hidden = Variable_Find("@@Dispose@@") >= 0;
        plain = Variable_Find("dispose") >= 0;
    }
    if (!hidden && !plain) return false;
    bool ran = false;
    for (int32_t slot = g_GC.rangeStart; slot < g_GC.rangeEnd; ++slot) {
        if (g_GC.bitmap.IsSet(slot)) continue;
        // Read again each time: a dispose method may make objects and so grow the table.
        TVObjectBase* object = g_GCSlotTable.entries[slot];
        if (!object || object->generation > g || (object->flags & OBJECT_FLAG_DISPOSED)) continue;
        bool disposed = false;
        if (RValue* method = hidden ? object->GetDisposeMethod() : nullptr) {
            CallDisposeMethod(object, *method);
            disposed = true;
        }
        if (plain && object->objectKind == OBJECT_KIND_STRUCT && !object->slots) {
            RValue method;
            JS_GetProperty(object, &method, "dispose");
            if (Value_Kind(&method) == VALUE_OBJECT && JS_IsCallable(&method)) {
                CallDisposeMethod(object, method);
                disposed = true;
            }
        }
        if (disposed) {
            object->flags |= OBJECT_FLAG_DISPOSED;
            ran = true;
        }
    }
    return ran;
}

// Entries of freeing left in a batch: each object once, each array twice (release, then delete).
int32_t PendingWork(const PendingFrees& p) {
    return (p.objects.count - p.objectsFreed) + (p.arrays.count - p.arraysReleased) + (p.arrays.count - p.arraysDeleted);
}

// The budget of one step of freeing: a minimum of entries, then the deadline, read every few.
struct FreeBudget {
    int64_t deadline;
    bool complete;
    int32_t minimum;
    int32_t done = 0;

    bool OutOfTime() {
        return !complete && GC_StepOutOfTime(++done, minimum, deadline);
    }
};

// Freeing reads each level of an object (header, member map, its elements, member cells) and
// then the strings and arrays the cells hold, whose counts it lowers: each level is asked for
// this many objects ahead, once the level above it has come in.
constexpr int32_t kFreeAhead[] = {40, 30, 20, 12};
constexpr int32_t kPayloadAhead = 6;

// The read-ahead helpers are inlined early on purpose: a function that only reads and prefetches
// counts as free of effects, and its calls are dropped before they would be inlined.
[[gnu::always_inline]] inline void PrefetchPayloads(const TVObjectBase* object) {
    const TVObjectBase::MemberMap* members = object->members;
    if (!members) return;
    for (int32_t i = 0; i < members->capacity; ++i) {
        if (members->elements[i].hash == 0) continue;
        const RValue* cell = members->elements[i].value;
        switch (Value_Kind(cell)) {
        case VALUE_STRING:
            if (cell->str) __builtin_prefetch(cell->str, 1);
            break;
        case VALUE_ARRAY:
            if (cell->array) __builtin_prefetch(&cell->array->refCount, 1);
            break;
        default:
            break;
        }
    }
}

[[gnu::always_inline]] inline void PrefetchForFreeing(TVObjectBase* const* objects, int32_t i, int32_t count) {
    GC_PrefetchAhead(i, count, [objects](int32_t j) { return objects[j]; }, kFreeAhead);
    // Freeing writes the header's second line too (pool links, class name); marking never reads it.
    if (i + kFreeAhead[0] < count)
        __builtin_prefetch(reinterpret_cast<const char*>(objects[i + kFreeAhead[0]]) + 64, 1);
    if (i + kPayloadAhead < count) PrefetchPayloads(objects[i + kPayloadAhead]);
}

// Releasing an array's items reads its own fields and then the item block; deleting it later,
// often steps after, reads and writes its first header line and its own fields again. Each walk
// asks for what it reads this many arrays ahead.
constexpr int32_t kArrayAhead = 16;
constexpr int32_t kItemsAhead = 8;

[[gnu::always_inline]] inline void PrefetchArrayForRelease(RefDynamicArrayOfRValue* const* arrays, int32_t i,
                                                           int32_t count) {
    if (i + kArrayAhead < count) __builtin_prefetch(arrays[i + kArrayAhead]->OwnFields(), 1);
    if (i + kItemsAhead < count) GC_PrefetchArrayItems(arrays[i + kItemsAhead]);
}

[[gnu::always_inline]] inline void PrefetchArrayForDelete(RefDynamicArrayOfRValue* const* arrays, int32_t i,
                                                          int32_t count) {
    if (i + kArrayAhead >= count) return;
    const char* header = reinterpret_cast<const char*>(arrays[i + kArrayAhead]);
    __builtin_prefetch(header, 1);
    __builtin_prefetch(arrays[i + kArrayAhead]->OwnFields(), 1);
}

// Frees one batch's objects, then releases and deletes its arrays, within the budget. False when
// it ran out first.
bool FreeBatch(PendingFrees& p, FreeBudget& budget) {
    while (p.objectsFreed < p.objects.count) {
        PrefetchForFreeing(p.objects.items, p.objectsFreed, p.objects.count);
        GC_FreeObject(p.objects.items[p.objectsFreed++], false);
        if (budget.OutOfTime()) return false;
    }
    p.objects.count = p.objectsFreed = 0;
    while (p.arraysReleased < p.arrays.count) {
        PrefetchArrayForRelease(p.arrays.items, p.arraysReleased, p.arrays.count);
        p.arrays.items[p.arraysReleased++]->ReleaseItems(nullptr);
        if (budget.OutOfTime()) return false;
    }
    while (p.arraysDeleted < p.arrays.count) {
        PrefetchArrayForDelete(p.arrays.items, p.arraysDeleted, p.arrays.count);
        GC_FreeObject(p.arrays.items[p.arraysDeleted++], false);
        if (budget.OutOfTime()) return false;
    }
    p.arrays.count = p.arraysReleased = p.arraysDeleted = 0;
    return true;
}

// Frees what sweeps left, batch after batch, until the deadline once a share of it is done, or all
// of it when complete.
void FreePending(int64_t deadline, bool complete) {
    FreeBudget budget{deadline, complete, (PendingWork(*s_freeing) + PendingWork(*s_swept)) / GC_BACKLOG_STEPS};
    while (FreeBatch(*s_freeing, budget)) {
        if (s_swept->Empty()) return;
        std::swap(s_freeing, s_swept);
    }
}

// Unlinks an unreachable object as freeing it would (weak referrers cleared, lists left, slot
// released) and hands it to the collector thread or to the steps that follow.
void SweepObject(TVObjectBase* object, int32_t slot, bool threaded) {
    if (object->gcSlot != slot) {
        g_ReleaseConsole->Output("Entry in wrong slot - entry = %d, actual = %d\n", object->gcSlot, slot);
        // The slot it was found in is the one to give back.
        object->gcSlot = slot;
    }
    object->PreFree();
    // Sweeps run on the main thread, where the slot table is released directly; a kind whose
    // unlinking gave its slot back already keeps it given back.
    if (object->gcSlot >= 0) g_GCSlotTable.Release(object);
    PendingFrees& p = *s_swept;
    if (threaded) {
        GC_QueueForThread(object);
    } else if (object->objectKind == OBJECT_KIND_ARRAY) {
        p.arrays.Append(static_cast<RefDynamicArrayOfRValue*>(object));
    } else {
        p.objects.Append(object);
    }
}

// The slots of the collection range whose mark bit is clear, in slot order: the sweep finds them
// first, reading only the slot table and the bitmap, and then unlinks their objects with each
// header asked for well ahead, however many marked objects lie between two dead ones.
GrowingArray<int32_t> s_candidates;

// Dead objects whose header is asked for this many candidates ahead.
constexpr int32_t kSweepAhead = 32;

// Dead objects that remembered sets may still hold, by generation: they leave the sets once the
// sweep has found them all, set by set, so that many probes into a large set wait on memory
// together rather than one after the other. Most were only ever remembered in their own
// generation's set, and are looked for in that one alone.
struct ForgottenObjects {
    GrowingArray<TVObjectBase*> inOwnSet;
    GrowingArray<TVObjectBase*> inAnySet;  // remembered as containers as well
};
ForgottenObjects s_forgotten[GC_GENERATION_COUNT];
constexpr int32_t kForgetAhead = 16;

void DeleteFromSet(GCGeneration::ObjectSet& set, const GrowingArray<TVObjectBase*>& objects) {
    TVObjectBase* const* items = objects.items;
    const int32_t count = objects.count;
    for (int32_t i = 0; i < count && set.count > 0; ++i) {
        if (i + kForgetAhead < count) set.PrefetchHome(items[i + kForgetAhead]);
        set.Delete(items[i]);
    }
}

// Takes the dead objects of a collection of generation g out of the remembered sets that can hold
// them (GCGeneration::MayHold), most of which hold only a few of them. Only keys are compared:
// the objects themselves are not read.
void ForgetSweptObjects(int32_t g) {
    GCGeneration* generations = GC_Generations();
    for (int32_t h = 0; h <= g; ++h) {
        GCGeneration::ObjectSet& set = *generations[h].rememberedSet;
        for (int32_t k = h; k <= g && set.count > 0; ++k) {
            if (!GCGeneration::MayHold(h, k)) continue;
            if (k == h) DeleteFromSet(set, s_forgotten[k].inOwnSet);
            DeleteFromSet(set, s_forgotten[k].inAnySet);
        }
    }
    for (int32_t k = 0; k <= g; ++k) s_forgotten[k].inOwnSet.count = s_forgotten[k].inAnySet.count = 0;
}

// Gathers the unmarked slots of the collection range, skipping fully marked words, until every
// object live at the step's start has been seen. The slot table's occupied bits and the mark bits
// give a word's candidates together: no entry of the range is read.
void FindSweepCandidates(int32_t liveCount) {
    GrowingArray<int32_t>& candidates = s_candidates;
    candidates.count = 0;
    int32_t seen = 0;
    const int32_t start = g_GC.rangeStart;
    const int32_t end = g_GC.rangeEnd;
    const uint32_t* occupied = g_GCSlotTable.occupied;
    for (int32_t word = start >> 5; (word << 5) < end && seen < liveCount; ++word) {
        const uint32_t bits = g_GC.bitmap.words[word];
        if (bits == ~0u) {
            seen += 32;
            continue;
        }
        // The word's slots that lie in the range, from bit `first` up to bit `last` - 1.
        const int32_t first = std::max(start, word << 5) - (word << 5);
        const int32_t last = std::min(end, (word + 1) << 5) - (word << 5);
        const uint32_t inRange = (last == 32 ? ~0u : (1u << last) - 1u) & (~0u << first);
        const uint32_t held = occupied[word] & inRange;
        seen += std::popcount(held);
        while (candidates.capacity - candidates.count < 32) GrowByDoubling(candidates.items, candidates.capacity);
        int32_t* next = candidates.items + candidates.count;
        for (uint32_t dead = held & ~bits; dead != 0; dead &= dead - 1) *next++ = (word << 5) + std::countr_zero(dead);
        candidates.count = int32_t(next - candidates.items);
    }
}

// Unlinks every object of generation g or younger in the collection range whose bit is clear.
// Returns the number found.
int32_t Sweep(int32_t g, int32_t liveCount, bool threaded) {
    FindSweepCandidates(liveCount);
    const int32_t* slots = s_candidates.items;
    const int32_t count = s_candidates.count;
    int32_t freed = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Unlinking reads and writes the header's first line.
        if (i + kSweepAhead < count) {
            if (const TVObjectBase* ahead = g_GCSlotTable.entries[slots[i + kSweepAhead]]) __builtin_prefetch(ahead, 1);
        }
        // Read again: unlinking an object may free another one of the range.
        TVObjectBase* object = g_GCSlotTable.entries[slots[i]];
        if (!object || object->generation > g) continue;
        if (object->flags & OBJECT_FLAG_REMEMBERED) {
            ForgottenObjects& forgotten = s_forgotten[object->generation];
            (object->flags & OBJECT_FLAG_REMEMBERED_AS_CONTAINER ? forgotten.inAnySet : forgotten.inOwnSet).Append(object);
        }
        SweepObject(object, slots[i], threaded);
        ++freed;
    }
    // Before the collector thread may free any of them.
    ForgetSweptObjects(g);
    return freed;
}

// Elements of the smaller set whose probe into the larger one is asked for ahead, in table order.
constexpr int32_t kInsertAhead = 32;

// Before the survivors of generations 0..g-2 move up one generation, so do their remembered sets.
// The union is built in the larger table, so that it costs the smaller set's size.
void PromoteRememberedSets(int32_t g) {
    GCGeneration* generations = GC_Generations();
    for (int32_t h = g - 2; h >= 0; --h) {
        GCGeneration::ObjectSet*& younger = generations[h].rememberedSet;
        GCGeneration::ObjectSet*& older = generations[h + 1].rememberedSet;
        if (younger->count > older->count) std::swap(younger, older);
        // Grown once to hold the union rather than doubling on the way.
        const int32_t united = older->count + younger->count;
        if (united > older->threshold) generations[h + 1].GrowSet(int32_t(united * 1.7) + 1);
        // Every member already carries the remembered flag. Each insert probes a random element of
        // the larger table: it is asked for a few members ahead.
        const GCGeneration::ObjectSet::Element* elements = younger->elements;
        const int32_t capacity = younger->capacity;
        for (int32_t i = 0; i < capacity; ++i) {
            if (i + kInsertAhead < capacity && elements[i + kInsertAhead].hash != 0)
                older->PrefetchHome(elements[i + kInsertAhead].key);
            if (elements[i].hash != 0) older->Insert(elements[i].key, elements[i].key);
        }
        // Emptied to the smallest table: the next collection would shrink a large empty one anyway,
        // and clearing it costs as much as its size.
        younger->AllocElements(GCGeneration::kRememberedSetCapacity);
    }
}

// Live objects of the compacted slots whose header is asked for this many slots ahead: each one
// is read and most are written.
constexpr int32_t kCompactAhead = 32;

// Survivors of generations below g-1 move up one generation, and every live object in the slots
// that generations 0..g spanned moves down to close the gaps, so that generation ranges stay dense.
void PromoteAndCompact(int32_t g) {
    GCGeneration* generations = GC_Generations();
    int32_t lowest = GCGeneration::kEmptyLowest;
    int32_t highest = GCGeneration::kEmptyHighest;
    for (int32_t h = 0; h <= g; ++h) {
        lowest = std::min(lowest, generations[h].lowestSlot);
        highest = std::max(highest, generations[h].highestSlot);
        generations[h].lowestSlot = GCGeneration::kEmptyLowest;
        generations[h].highestSlot = GCGeneration::kEmptyHighest;
    }
    // Objects are placed in rising slot order: each generation's new range runs from the first
    // of its objects placed to the last, and is widened once at the end.
    int32_t first[GC_GENERATION_COUNT];
    int32_t last[GC_GENERATION_COUNT];
    std::fill(std::begin(first), std::end(first), -1);
    int32_t next = lowest;
    for (int32_t slot = lowest; slot <= highest; ++slot) {
        if (slot + kCompactAhead <= highest) {
            if (const TVObjectBase* ahead = g_GCSlotTable.entries[slot + kCompactAhead]) __builtin_prefetch(ahead, 1);
        }
        TVObjectBase* object = g_GCSlotTable.entries[slot];
        if (!object) continue;
        if (object->generation < g - 1) ++object->generation;
        if (slot != next) g_GCSlotTable.Move(object, next);
        const int32_t generation = object->generation;
        if (first[generation] < 0) first[generation] = next;
        last[generation] = next;
        ++next;
    }
    for (int32_t h = 0; h < GC_GENERATION_COUNT; ++h) {
        if (first[h] < 0) continue;
        generations[h].ExtendSlotRange(first[h]);
        generations[h].ExtendSlotRange(last[h]);
    }
    g_GCSlotTable.ClearFreeSlots();
}

// The figures that the policy compares later collections of generation g with.
void RecordStatistics(const GCStep& step, int32_t frame) {
    const int32_t g = step.generation;
    GCGeneration* generations = GC_Generations();
    GCGeneration& record = generations[g];
    if (record.lastFrameCollected == -1) {
        record.referenceFreed = record.freed;
        record.referenceVisited = g_GC.visited;
        record.referenceGeneration = g;
    } else if (record.lastFrameCollected + 1 < frame) {
        record.referenceGeneration = g;
        for (int32_t h = g + 1; h < GC_GENERATION_COUNT; ++h) {
            if (generations[h].lastFrameCollected <= record.lastFrameCollected) continue;
            record.referenceVisited = g_GC.visited;
            record.freeRatio = g_GC.visited < 1 ? GCGeneration::kInitialFreeRatio
                                                : float(record.freed) / float(g_GC.visited);
            record.referenceMaximumAge = record.maximumAge;
            record.referenceGeneration = h;
        }
    }
    record.maximumAge = step.maximumAge;
    record.lastFrameCollected = frame;
    record.visited = g_GC.visited;
    record.traversalTime += Timing_Now() - step.start;
}

}  // namespace

bool GC_FreeLeftovers(const GCStep& step) {
    const bool pending = !s_freeing->Empty() || !s_swept->Empty();
    if (pending) FreePending(step.deadline, step.complete);
    if (!FreeOnThread()) return pending;
    return GC_ProcessDeferredUntil(step.deadline, step.complete) || pending;
}

void GC_FinishCollection(GCStep& step, int32_t frame) {
    const int32_t g = step.generation;
    const bool complete = step.complete;
    // The thread's last batch must be done and its hand-over taken before this sweep gives it
    // another; the steps that follow release what it handed back. Everything is released at once
    // when the collection is complete or freeing leaves the thread.
    const bool wasOnThread = FreeOnThread();
    if (wasOnThread && !complete && !GC_ThreadIdle()) {
        // Meanwhile the step releases what the batch before handed back, so that little is left
        // for the finish.
        GC_ProcessDeferredUntil(step.deadline, false);
        return;
    }
    g_GC.freeOnThread = g_GC.settings.threadedFreeing;
    if (wasOnThread && !complete && FreeOnThread()) {
        GC_TakeThreadBatch();
    } else if (wasOnThread) {
        GC_WaitForThread();
        if (!FreeOnThread()) GC_DeleteLeftoverArrays();
    }
    g_GC.collectedGeneration = GC_NO_GENERATION;

    if (RunDisposeMethods(g)) {
        GC_EndCollection();
        return;
    }
    const bool threaded = FreeOnThread();
    GC_Generations()[g].freed = Sweep(g, step.liveCount, threaded);
    if (complete) FreePending(0, true);
    if (g >= 2) {
        PromoteRememberedSets(g);
        PromoteAndCompact(g);
    }
    // Only now: the thread's freeing of the batch would otherwise run beside promotion and
    // compaction, adding its processor time and its memory traffic to this step's frame.
    if (threaded) GC_RequestBatch();
    RecordStatistics(step, frame);
    GC_EndCollection();
    g_GC.finishedThisStep = true;
}

void GC_FreeObject(TVObjectBase* object, bool keepSmallMap) {
    GC_ReleaseSlot(object);
    if (object->objectKind == OBJECT_KIND_METHOD) {
        object->PreFree();
        delete object;
        return;
    }
    object->generation = 0;
    if (ObjectPool_IsPooledKind(object->objectKind)) {
        ObjectPool_Return(object, keepSmallMap);
        return;
    }
    object->prototype = nullptr;
    object->flags = OBJECT_FLAG_EXTENSIBLE;
    // An array's free deletes it: its class name, in a header line that nothing else of freeing an
    // array touches, is left as it is.
    if (object->objectKind != OBJECT_KIND_ARRAY) object->className = nullptr;
    object->Free(keepSmallMap);
}
