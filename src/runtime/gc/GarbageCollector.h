#pragma once

#include "runtime/objects/ObjectBase.h"

#include "runtime/threads/Timing.h"

#include <cstdint>

struct RValue;
struct RefDynamicArrayOfRValue;

// The collector is generational (generation 0 youngest, 4 oldest) and incremental: a collection
// of generation g marks from g's remembered set and roots, over the slot range that generations
// 0..g occupy, in steps bounded by a time budget. Everything here runs on the main thread.

inline constexpr int32_t GC_GENERATION_COUNT = 5;
// The collected generation while nothing is being marked: every object is younger, so no mark
// step or barrier queues anything.
inline constexpr int32_t GC_NO_GENERATION = 5;
// The generation that objects made while the data file loads are born into: they live as long as
// the game.
inline constexpr int32_t GC_LOAD_GENERATION = 4;

struct GCSettings {
    bool automaticCollection = true;  // gc_enable; -headless turns it off
    bool threadedFreeing = true;      // takes effect when a collection finishes marking
    int64_t targetFrameTime = 100;    // marking budget of one step, microseconds
    bool collectRequested = false;    // gc_collect: the next step collects generation 3 completely
    bool headless = false;            // -headless: not even the shutdown collection runs
};

// One entry of the mark work list: an object to mark, or a value whose object is to be queued. A
// root is an object of the collected generation's remembered set, marked forced; it is entered
// without being looked at, so that starting a collection costs a copy of the set and no wait on
// memory per root.
struct GCMarkEntry {
    enum : uint8_t { OBJECT = 0, VALUE = 1, ROOT = 2 };
    union {
        TVObjectBase* object;
        RValue* value;
    };
    uint8_t kind;
    uint8_t forced;  // mark even when older than the collected generation
};

struct GCWorkList {
    GCMarkEntry* entries = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t processed = 0;

    // Inline: marking pushes every entry it queues.
    void Push(const GCMarkEntry& entry) {
        if (count == capacity) Grow();
        entries[count++] = entry;
    }
    void Grow();
    // Grows until `more` entries fit past the count.
    void Reserve(int32_t more);
};

// One bit per slot of the slot table, set when the object of that slot was reached.
struct GCMarkBitmap {
    uint32_t* words = nullptr;
    int32_t wordCount = 0;

    // Sized for the given slot capacity. A new collection clears every word; a resumed one keeps
    // its marks and clears only the words that growth added.
    void Resize(int32_t slotCapacity, bool clearAll);
    // Clears every word that holds a bit of slots [start, end): a new collection reads no others.
    void ClearSlots(int32_t start, int32_t end);
    bool IsSet(int32_t slot) const { return (words[slot >> 5] >> (slot & 31)) & 1u; }
};

// The state of the collector: the collection in progress, its stamp and the process-wide
// settings. The slot table and the generations have owners of their own.
struct GCState {
    uint32_t stamp = 0;  // raised by one when a collection starts
    int32_t collectedGeneration = GC_NO_GENERATION;
    bool inProgress = false;
    // Slots [rangeStart, rangeEnd) are those the collection in progress may sweep; empty when none.
    int32_t rangeStart = 0;
    int32_t rangeEnd = 0;
    bool forced = false;  // the entry being marked was queued forced
    int32_t visited = 0;
    int32_t allocationGeneration = 0;
    int32_t nextGeneration = 0;
    int32_t frameCounter = 0;
    // Whether sweeps hand their objects to the collector thread: the setting, taken over each time
    // a collection finishes marking.
    bool freeOnThread = true;
    // Entries to mark in a step before the clock is first read; follows the allocation rate.
    double markBudget = 0.0;
    int32_t previousLiveCount = -1;  // slot-table live count at the previous step; -1 before any
    int32_t generationCollected = 0;
    bool finishedThisStep = false;  // a collection completed in the last step
    GCSettings settings;
    GCWorkList workList;
    GCMarkBitmap bitmap;
};

extern GCState g_GC;

// The objects that compiled code and the runtime are storing values into, innermost on top; the
// value copy takes the top as the container of its write barrier.
struct GCOwnerStack {
    TVObjectBase** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    void Grow();
};

extern GCOwnerStack g_GCOwnerStack;

inline void GC_PushOwner(TVObjectBase* object) {
    if (g_GCOwnerStack.count == g_GCOwnerStack.capacity) g_GCOwnerStack.Grow();
    g_GCOwnerStack.items[g_GCOwnerStack.count++] = object;
}

// Never pops below empty.
inline void GC_PopOwners(int count) {
    const int32_t popped = count > 0 ? count : 0;
    g_GCOwnerStack.count = popped >= g_GCOwnerStack.count ? 0 : g_GCOwnerStack.count - popped;
}

// Pushes the owner for one store and pops it on every way out, also when the store raises a
// script error.
class GCOwnerScope {
public:
    explicit GCOwnerScope(TVObjectBase* owner) { GC_PushOwner(owner); }
    ~GCOwnerScope() { GC_PopOwners(1); }
    GCOwnerScope(const GCOwnerScope&) = delete;
    GCOwnerScope& operator=(const GCOwnerScope&) = delete;
};

inline TVObjectBase* GC_GetTopContainer() {
    return g_GCOwnerStack.count ? g_GCOwnerStack.items[g_GCOwnerStack.count - 1] : nullptr;
}

inline bool GC_InCollectionRange(int32_t slot) { return slot >= g_GC.rangeStart && slot < g_GC.rangeEnd; }

void GC_WriteBarrierSlow(TVObjectBase* container, TVObjectBase* object, const RValue* cell);

// To be called whenever a reference to object is stored in container, into cell when it is known.
// Costs two comparisons when no collection is marking and the object is no younger than its
// container.
inline void GC_WriteBarrier(TVObjectBase* container, TVObjectBase* object, const RValue* cell = nullptr) {
    if (!container || !object) return;
    if (!g_GC.inProgress && object->generation >= container->generation) return;
    GC_WriteBarrierSlow(container, object, cell);
}

// The barrier's part for an array container: an object younger than the array went into cell, one
// of its items, or somewhere unknown when cell is not one.
void GC_NoteYoungItem(RefDynamicArrayOfRValue* array, const RValue* cell);

// Queues what a marked array's items hold. A collection that reaches an older array only as a
// remembered root needs just the items that may hold younger objects, when those are known.
void GC_QueueArrayItems(RefDynamicArrayOfRValue* array);

inline int32_t GC_GetAllocationGeneration() { return g_GC.allocationGeneration; }

// Enters a new object in the slot table and gives it the allocation generation and the current
// stamp; every collectable constructor calls it.
void GC_RegisterObject(TVObjectBase* object);

// Gives the object's slot back when it has one. Only the main thread touches the slot table: the
// collector thread frees objects whose slot the sweep has already released.
void GC_ReleaseSlot(TVObjectBase* object);

// Takes the object out of the remembered sets of generations 0 up to its own, for code that frees
// an object itself.
void GC_ForgetObject(TVObjectBase* object);

// Queues the object held by an array, object or accessor value for marking.
void Value_QueueMark(const RValue* value);

// A step with a time budget still does a share of the freeing pending when it begins, 1 in this
// many, so that freeing drains as fast as sweeps add to it however long each entry takes.
inline constexpr int32_t GC_BACKLOG_STEPS = 8;
// Reading the clock costs more than a unit of the collector's work: a step with a time budget
// reads it only once it has done its minimum, and then once per GC_CLOCK_INTERVAL units.
inline constexpr int32_t GC_CLOCK_INTERVAL = 32;
inline bool GC_StepOutOfTime(int64_t done, double minimum, int64_t deadline) {
    return done >= minimum && done % GC_CLOCK_INTERVAL == 0 && Timing_Now() >= deadline;
}

// Queues the objects held by count values, as Value_QueueMark does for each: a long array's items
// wait on memory together rather than one after the other.
void GC_QueueHeldObjects(const RValue* values, int32_t count);

// The array's own fields (past the object header) for depth 1 below, its items for depth 2.
void GC_PrefetchArrayFields(const TVObjectBase* array);
void GC_PrefetchArrayItems(const TVObjectBase* array);
// Marking and freeing wait on memory. Walks over many objects ask for an object's header, then its
// member table, then the table's elements, then its member cells a few objects before they reach
// it, one level deeper as it comes nearer (depth 0 to 3): each level finds the one before it in
// the cache. Inline so that a walk's constant depths fold the levels away: marking calls it four
// times for every entry.
inline void GC_PrefetchObject(const TVObjectBase* object, int32_t depth) {
    switch (depth) {
    case 0:
        // The header: what marking reads of it sits in its first line.
        __builtin_prefetch(object);
        break;
    case 1:
        if (object->members) __builtin_prefetch(object->members);
        if (object->slots) __builtin_prefetch(object->slots);
        if (object->objectKind == OBJECT_KIND_ARRAY) GC_PrefetchArrayFields(object);
        break;
    case 2:
        if (object->objectKind == OBJECT_KIND_ARRAY) GC_PrefetchArrayItems(object);
        if (object->members) {
            __builtin_prefetch(object->members->elements);
            __builtin_prefetch(reinterpret_cast<const char*>(object->members->elements) + 64);
        }
        break;
    default:
        if (const TVObjectBase::MemberMap* members = object->members) {
            for (int32_t i = 0; i < members->capacity; ++i) {
                if (members->elements[i].hash != 0) __builtin_prefetch(members->elements[i].value);
            }
        }
        break;
    }
}

// Asks for each level of an object distances[level] places before position i of a walk over
// count objects that object(j) gives.
inline constexpr int32_t kPrefetchAhead[] = {20, 15, 10, 5};
template <typename ObjectAt>
inline void GC_PrefetchAhead(int32_t i, int32_t count, ObjectAt&& object,
                             const int32_t (&distances)[4] = kPrefetchAhead) {
    // Unrolled, so that each level's depth is a constant and GC_PrefetchObject's switch folds away.
#pragma GCC unroll 4
    for (int32_t depth = 0; depth < 4; ++depth) {
        const int32_t ahead = i + distances[depth];
        if (ahead >= count) continue;
        if (const TVObjectBase* target = object(ahead)) GC_PrefetchObject(target, depth);
    }
}

// While on, objects queued unforced are held back for a few queue calls while their memory is
// fetched (marking the work list turns it on); the work list only has them after a flush. Turning
// it on or off flushes.
void GC_SetQueueAhead(bool active);
void GC_FlushQueueAhead();

// Game restart: once the collector thread is idle and its hand-over processed, the collection in
// progress is abandoned, every generation starts over and the next collection is of generation 0.
// Objects still registered keep their generation, whose slot range covers them again.
void GC_ResetGenerations();
