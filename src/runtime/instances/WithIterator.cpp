#include "runtime/instances/WithIterator.h"

#include "runtime/values/Conversions.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/instances/InstanceRefList.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/Value.h"

namespace {
// Targets with a meaning of their own.
constexpr int32_t kSelf = -1;
constexpr int32_t kOther = -2;
constexpr int32_t kAll = -3;
constexpr int32_t kNoone = -4;
constexpr int32_t kGlobal = -5;
constexpr int32_t kSelfToo = -6;
constexpr int32_t kLocal = -7;

TVObjectBase** NewList(int32_t entries) {
    return static_cast<TVObjectBase**>(
        MemoryManager_Alloc(sizeof(TVObjectBase*) * static_cast<size_t>(entries), __FILE__, __LINE__, true));
}

// Runs the body once on target.
int Single(WithIterator* iterator, TVObjectBase** self, TVObjectBase** other, TVObjectBase* target) {
    iterator->list = NewList(1);
    iterator->cursor = iterator->list + 1;
    *self = target;
    *other = iterator->savedSelf;
    return 1;
}

void JoinWithList(CInstance* instance, void*) {
    if (Instance_IsLive(instance)) instance->AppendToWithList();
}

// Joins every live instance of the object or a descendant waiting in a deferred list; one that
// joined before moves to the end.
void JoinFromDeferred(const InstanceRefList& deferred, int32_t objectIndex) {
    for (int32_t i = 0; i < deferred.count; ++i) {
        CInstance* instance = deferred.items[i];
        if (Instance_IsLive(instance) && Instance_Lists.isOfObject(instance, objectIndex)) instance->AppendToWithList();
    }
}

// Runs the body on the instances gathered in the with-list, from its tail to its head: the list
// block holds them after its null marker, the tail one becomes self and the walk back starts at its
// entry. The with-list is left empty, ready for a with-statement in the body.
int TakeWithList(WithIterator* iterator, TVObjectBase** self, TVObjectBase** other) {
    const int32_t count = g_WithList.count;
    if (count == 0) return 0;
    iterator->list = NewList(count + 1);
    TVObjectBase** entry = iterator->list;
    for (CInstance* instance = g_WithList.head; instance; instance = instance->withLink.next) *++entry = instance;
    g_WithList.Clear();
    *self = *entry;
    *other = iterator->savedSelf;
    iterator->cursor = entry;
    return count;
}
}  // namespace

int VM_WithBegin(WithIterator* iterator, TVObjectBase** self, TVObjectBase** other, const RValue* target) {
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

    const int32_t n = Value_ToInt32(target);
    if (n >= INSTANCE_ID_FIRST) {
        CInstance* instance = Instance_FindById(n);
        return instance && Instance_IsLive(instance) ? Single(iterator, self, other, instance) : 0;
    }
    if (n >= 0) return VM_WithCollectObject(iterator, self, other, n);
    switch (n) {
    case kSelf:
    case kSelfToo:
        return Single(iterator, self, other, iterator->savedSelf);
    case kOther:
        return Single(iterator, self, other, iterator->savedOther);
    case kAll:
        g_WithList.Clear();
        Instance_Lists.visitRoomActive(JoinWithList, nullptr);
        return TakeWithList(iterator, self, other);
    case kNoone:
    case kGlobal:
    case kLocal:
        return -1;
    default:
        return 0;
    }
}

int VM_WithCollectObject(WithIterator* iterator, TVObjectBase** self, TVObjectBase** other, int32_t objectIndex) {
    g_WithList.Clear();
    if (!Instance_Lists.visitObject(objectIndex, JoinWithList, nullptr)) return 0;
    JoinFromDeferred(ObjectChangeList, objectIndex);
    JoinFromDeferred(ActivationChangeList, objectIndex);
    return TakeWithList(iterator, self, other);
}

bool VM_WithNext(WithIterator* iterator, TVObjectBase** self) {
    if (!iterator->list) return false;
    TVObjectBase* next = *--iterator->cursor;
    if (!next) return false;
    *self = next;
    return true;
}

void VM_WithEnd(WithIterator* iterator, TVObjectBase** self, TVObjectBase** other) {
    VM_WithCleanup(iterator);
    *self = iterator->savedSelf;
    *other = iterator->savedOther;
}

void VM_WithCleanup(WithIterator* iterator) {
    MemoryManager_Free(iterator->list);
    iterator->list = nullptr;
}
