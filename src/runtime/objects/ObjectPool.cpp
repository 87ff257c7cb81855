#include "runtime/objects/ObjectPool.h"

#include "runtime/gc/GarbageCollector.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/threads/Timing.h"
#include "runtime/values/Value.h"

#include <cassert>
#include <cstddef>

namespace {

// Head of each kind's free list, linked through poolNext and poolPrevious.
TVObjectBase* s_freeLists[OBJECT_KIND_COUNT];

TVObjectBase* PopFree(int32_t kind) {
    TVObjectBase* object = s_freeLists[kind];
    if (!object) return nullptr;
    TVObjectBase* next = object->poolNext;
    s_freeLists[kind] = next;
    if (next) {
        // The free objects were mostly freed by a sweep long ago and have left the processor's
        // caches; the next one is renewed by the next allocation of this kind, so all of its
        // lines are fetched now, for writing, rather than one miss after another then.
        for (size_t line = 0; line < sizeof(TVObjectBase); line += 64)
            __builtin_prefetch(reinterpret_cast<const char*>(next) + line, 1);
        next->poolPrevious = nullptr;
    }
    return object;
}

// A pooled object comes back as a new one would be: a returned object has already lost its
// members, slots, prototype and weak referrers.
void Renew(TVObjectBase* object, uint32_t count, int32_t defaultKind, int32_t kind, bool makeSlots) {
    // Freeing leaves the counts of an object that had no slot array as they were.
    if (!object->slots) object->slotCapacity = 0;
    if (object->slotCapacity < count) {
        object->slotCapacity = count;
        if (makeSlots) {
            MemoryManager_ReallocPtr(reinterpret_cast<void**>(&object->slots), sizeof(RValue) * size_t(count),
                                     __FILE__, __LINE__);
        }
    }
    object->slotCount = count;
    object->defaultMemberKind = defaultKind;
    object->objectKind = kind;
    object->poolNext = nullptr;
    object->poolPrevious = nullptr;
    object->prototype = nullptr;
    object->className = nullptr;
    object->getOwnProperty = nullptr;
    object->deleteProperty = nullptr;
    object->defineOwnProperty = nullptr;
}

}  // namespace

TVObjectBase* TVObjectBase::Allocate(uint32_t count, int32_t defaultKind, int32_t kind, bool makeSlots) {
    TVObjectBase* object = PopFree(kind);
    if (object) {
        Renew(object, count, defaultKind, kind, makeSlots);
    } else {
        object = new TVObjectBase(count, defaultKind);
        object->objectKind = kind;
    }
    if (makeSlots && !object->slots) {
        object->slots = static_cast<RValue*>(MemoryManager_Alloc(sizeof(RValue) * size_t(count), __FILE__, __LINE__, true));
        object->slotCapacity = count;
    }
    // Every slot reads as a member of the default kind, undefined included.
    if (makeSlots) {
        for (uint32_t i = 0; i < count; ++i) object->slots[i].kind = uint32_t(defaultKind);
    }
    GC_RegisterObject(object);
    object->flags = OBJECT_FLAG_EXTENSIBLE;
    return object;
}

TVObjectBase* TVObjectBase::CreateLocals(uint32_t count) {
    TVObjectBase* locals = Allocate(count, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    locals->className = "Locals";
    return locals;
}

void TVObjectBase::FreeAllPooled() {
    for (TVObjectBase*& head : s_freeLists) {
        while (TVObjectBase* object = head) {
            head = object->poolNext;
            delete object;
        }
    }
}

int64_t TVObjectBase::TrimPooled(int64_t budget) {
    const int64_t start = Timing_Now();
    int32_t deleted = 0;
    for (TVObjectBase*& head : s_freeLists) {
        while (TVObjectBase* object = head) {
            head = object->poolNext;
            if (head) head->poolPrevious = nullptr;
            delete object;
            if (++deleted % 8 == 0 && Timing_Now() - start > budget) return Timing_Now() - start;
        }
    }
    return Timing_Now() - start;
}

void ObjectPool_Return(TVObjectBase* object, bool keepSmallMap) {
    assert(ObjectPool_IsPooledKind(object->objectKind));
    GC_ReleaseSlot(object);
    object->Free(keepSmallMap);
    object->className = nullptr;
    object->prototype = nullptr;
    object->flags = OBJECT_FLAG_EXTENSIBLE;

    TVObjectBase*& head = s_freeLists[object->objectKind];
    object->poolNext = head;
    object->poolPrevious = nullptr;
    if (head) head->poolPrevious = object;
    head = object;
}

void ObjectPool_ReturnChain(int32_t kind, TVObjectBase* head, TVObjectBase* tail) {
    if (!head) return;
    assert(ObjectPool_IsPooledKind(kind));
    TVObjectBase*& first = s_freeLists[kind];
    head->poolPrevious = nullptr;
    tail->poolNext = first;
    if (first) first->poolPrevious = tail;
    first = head;
}
