/*
 * Chooses the targets of a with block and steps through them. VM_WithBegin saves self and other,
 * collects the targets into a list and makes the last one self; VM_WithNext then walks the cursor
 * back until it reads the null in entry 0. VM_WithEnd frees the list and restores both pointers.
 * Begin returns the number of targets, 0 when there are none, and -1 for undefined and for the
 * noone, global and local targets.
 */
#include "runtime/WithIterator.h"

#include "runtime/Conversions.h"
#include "runtime/ErrorReport.h"
#include "runtime/Instance.h"
#include "runtime/InstanceIdMap.h"
#include "runtime/InstanceLists.h"
#include "runtime/InstanceRefList.h"
#include "runtime/MemoryManager.h"
#include "runtime/Value.h"

namespace {
// Targets with a meaning of their own.
constexpr int32_t kSelf = -1;
constexpr int32_t kOther = -2;
constexpr int32_t kAll = -3;
constexpr int32_t kNoone = -4;
constexpr int32_t kGlobal = -5;
constexpr int32_t kSelfToo = -6;
constexpr int32_t kLocal = -7;
// Numbers from here up are instance ids; below, object indices.
constexpr int32_t kFirstInstanceId = 100000;

bool IsLive(const CInstance* instance) { return (instance->flags & INSTANCE_FLAGS_NOT_LIVE) == 0; }

// Entry 0 of a list is the stop mark and must read as null, so callers ask for one entry more than
// they have targets.
TVObjectBase** NewList(int32_t entries) {
    return static_cast<TVObjectBase**>(
        MemoryManager_Alloc(sizeof(TVObjectBase*) * static_cast<size_t>(entries), __FILE__, __LINE__, true));
}

// Runs the body once on target.
int Single(WithIterator* iterator, TVObjectBase** self, TVObjectBase** other, TVObjectBase* target) {
    // The only entry is the stop mark, as the target goes directly into self. The cursor starts
    // one past it, so the first VM_WithNext finds null and ends.
    iterator->list = NewList(1);
    iterator->cursor = iterator->list + 1;
    *self = target;
    *other = iterator->savedSelf;
    return 1;
}

// Runs the body on `collected` targets that sit at list[1..count]: the last one becomes self and
// its entry is where the walk back starts.
int Several(WithIterator* iterator, TVObjectBase** self, TVObjectBase** other, int32_t count) {
    // Reached when deferred lists gave room for targets but none matched; the list is freed and
    // self and other stay as they were.
    if (count == 0) {
        VM_WithCleanup(iterator);
        return 0;
    }
    *self = iterator->list[count];
    *other = iterator->savedSelf;
    // With 3 targets the cursor starts at entry 3, which is already self; the next steps give
    // entries 2 and 1, then the null in entry 0.
    iterator->cursor = iterator->list + count;
    return count;
}

struct Collection {
    TVObjectBase** list;
    int32_t count;
};

// Uses the same test as AppendLive, so that the count from the first pass is the room the second
// pass needs.
void CountLive(CInstance* instance, void* context) {
    if (IsLive(instance)) ++*static_cast<int32_t*>(context);
}

void AppendLive(CInstance* instance, void* context) {
    auto* collection = static_cast<Collection*>(context);
    // Incrementing first puts the first target in entry 1 and leaves entry 0 as the stop mark.
    if (IsLive(instance)) collection->list[++collection->count] = instance;
}

// Collects from a deferred list every live instance of the object or a descendant; an instance
// collected before moves to the end.
void AppendFromDeferred(Collection* collection, const InstanceRefList& deferred, int32_t objectIndex) {
    for (int32_t i = 0; i < deferred.count; ++i) {
        CInstance* instance = deferred.items[i];
        // The deferred lists cover all objects, so entries must be filtered by object here.
        if (!IsLive(instance) || !Instance_Lists.isOfObject(instance, objectIndex)) continue;
        TVObjectBase** end = collection->list + collection->count + 1;
        TVObjectBase** slot = collection->list + 1;
        while (slot != end && *slot != instance) ++slot;
        if (slot != end) {
            // Closes the gap and lets the append below put the instance back last: A B C with A
            // met again becomes B C A. No target is listed twice, and A now runs first because the
            // walk starts at the end.
            for (; slot + 1 != end; ++slot) *slot = slot[1];
            --collection->count;
        }
        collection->list[++collection->count] = instance;
    }
}

int AllInstances(WithIterator* iterator, TVObjectBase** self, TVObjectBase** other) {
    int32_t live = 0;
    Instance_Lists.visitRoomActive(CountLive, &live);
    // Returning before the allocation leaves the list null, so there is nothing to free.
    if (live == 0) return 0;
    Collection collection{NewList(live + 1), 0};
    iterator->list = collection.list;
    Instance_Lists.visitRoomActive(AppendLive, &collection);
    return Several(iterator, self, other, collection.count);
}
}  // namespace

int VM_WithBegin(WithIterator* iterator, TVObjectBase** self, TVObjectBase** other, const RValue* target) {
    // Saved first, because the helpers take the new other from savedSelf and VM_WithEnd restores
    // from both.
    iterator->savedSelf = *self;
    iterator->savedOther = *other;
    iterator->list = nullptr;
    iterator->cursor = nullptr;

    switch (Value_Kind(target)) {
    case VALUE_UNDEFINED:
        return -1;
    case VALUE_OBJECT:
        // A struct value without an object has nothing to run the body on.
        return target->object ? Single(iterator, self, other, target->object) : 0;
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
        break;
    default:
        Error_Report("invalid with reference");
        return 0;
    }

    // Every kind that gets here is reduced to a number, which the ranges below sort into instance
    // ids, object indices and special targets.
    const int32_t n = Value_ToInt32(target);
    if (n >= kFirstInstanceId) {
        CInstance* instance = Instance_FindById(n);
        return instance && IsLive(instance) ? Single(iterator, self, other, instance) : 0;
    }
    if (n >= 0) return VM_WithCollectObject(iterator, self, other, n);
    switch (n) {
    case kSelf:
    case kSelfToo:
        // Self stays the same, but other becomes self as well for the length of the body.
        return Single(iterator, self, other, iterator->savedSelf);
    case kOther:
        // This swaps the two: the former other runs the body and sees the former self as its
        // other.
        return Single(iterator, self, other, iterator->savedOther);
    case kAll:
        return AllInstances(iterator, self, other);
    case kNoone:
    case kGlobal:
    case kLocal:
        return -1;
    default:
        return 0;
    }
}

int VM_WithCollectObject(WithIterator* iterator, TVObjectBase** self, TVObjectBase** other, int32_t objectIndex) {
    int32_t live = 0;
    if (!Instance_Lists.visitObject(objectIndex, CountLive, &live)) return 0;
    // The most that can be collected, if every deferred entry is a new match: 3 live, 2 changed
    // and 1 activated give 6, plus the stop mark makes 7 entries.
    const int32_t capacity = live + ObjectChangeList.count + ActivationChangeList.count;
    if (capacity == 0) return 0;
    Collection collection{NewList(capacity + 1), 0};
    iterator->list = collection.list;
    Instance_Lists.visitObject(objectIndex, AppendLive, &collection);
    // Must follow the visit above, since duplicates are found by searching what is already
    // collected. Later additions run earlier, so activated instances come before changed ones.
    AppendFromDeferred(&collection, ObjectChangeList, objectIndex);
    AppendFromDeferred(&collection, ActivationChangeList, objectIndex);
    return Several(iterator, self, other, collection.count);
}

bool VM_WithNext(WithIterator* iterator, TVObjectBase** self) {
    // No list means that there were no targets or that the cleanup has already run.
    if (!iterator->list) return false;
    TVObjectBase* next = *--iterator->cursor;
    // At the stop mark self keeps the last target; VM_WithEnd puts the saved one back.
    if (!next) return false;
    *self = next;
    return true;
}

void VM_WithEnd(WithIterator* iterator, TVObjectBase** self, TVObjectBase** other) {
    VM_WithCleanup(iterator);
    *self = iterator->savedSelf;
    *other = iterator->savedOther;
}

// Frees only the list, leaving self and other alone. The null afterwards makes a further
// VM_WithNext return false instead of reading freed memory.
void VM_WithCleanup(WithIterator* iterator) {
    MemoryManager_Free(iterator->list);
    iterator->list = nullptr;
}
