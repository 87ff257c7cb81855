#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GCHeldObjects.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Value.h"
#include "runtime/objects/WeakRef.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"

namespace {

void SetMarkBit(uint32_t* bitmap, int32_t bits, int32_t slot) {
    if (slot >= 0 && slot < bits) bitmap[slot >> 5] |= 1u << (slot & 31);
}

// Members that hold an object for MarkChildren: objects and accessors.
TVObjectBase* HeldObject(const RValue* value) {
    const uint32_t kind = Value_Kind(value);
    return kind == VALUE_OBJECT || kind == VALUE_ACCESSOR ? value->object : nullptr;
}

// While the work list is marked, an object queued unforced is looked at only a few queue calls
// later, once the memory its flags and stamps sit in has been asked for: checking at once would
// wait for it.
struct QueueAhead {
    static constexpr int32_t kSize = 8;  // a power of two: the ring's positions wrap by a mask
    TVObjectBase* objects[kSize];
    int32_t count = 0;
    int32_t next = 0;
    bool active = false;
};

QueueAhead s_queueAhead;

void QueueNow(TVObjectBase* object, bool forced) {
    if (object->flags & OBJECT_FLAG_QUEUED) return;
    if (object->visitStamp == g_GC.stamp) return;
    if (!forced && object->generation > g_GC.collectedGeneration) return;
    object->flags |= OBJECT_FLAG_QUEUED;
    GCMarkEntry entry;
    entry.object = object;
    entry.kind = GCMarkEntry::OBJECT;
    entry.forced = forced;
    g_GC.workList.Push(entry);
}

// The path of nearly every queued object, inline in marking's loop: while the work list is marked
// the object waits in the ring, its memory asked for, and the oldest one waiting is queued.
inline void QueueUnforced(TVObjectBase* object) {
    QueueAhead& ahead = s_queueAhead;
    if (!ahead.active) {
        QueueNow(object, false);
        return;
    }
    __builtin_prefetch(&object->visitStamp);
    TVObjectBase*& oldest = ahead.objects[ahead.next];
    if (ahead.count == QueueAhead::kSize) {
        QueueNow(oldest, false);
    } else {
        ++ahead.count;
    }
    oldest = object;
    ahead.next = (ahead.next + 1) & (QueueAhead::kSize - 1);
}

template <typename Visit>
void ForEachMemberValue(TVObjectBase* object, Visit&& visit) {
    if (object->members) object->members->ForEach([&](auto& element) { visit(element.value); });
    if (object->slots) {
        for (uint32_t i = 0; i < object->slotCount; ++i) visit(&object->slots[i]);
    }
}

}  // namespace

void TVObjectBase::QueueMark(TVObjectBase* object, bool forced) {
    if (forced) {
        QueueNow(object, true);
        return;
    }
    QueueUnforced(object);
}

void GC_SetQueueAhead(bool active) {
    GC_FlushQueueAhead();
    s_queueAhead.active = active;
}

void GC_FlushQueueAhead() {
    QueueAhead& ahead = s_queueAhead;
    const int32_t first = (ahead.next - ahead.count) & (QueueAhead::kSize - 1);
    for (int32_t i = 0; i < ahead.count; ++i) QueueNow(ahead.objects[(first + i) & (QueueAhead::kSize - 1)], false);
    ahead.count = 0;
}

void Value_QueueMark(const RValue* value) {
    if (TVObjectBase* object = GC_HeldObject(value)) QueueUnforced(object);
}

void GC_QueueHeldObjects(const RValue* values, int32_t count) {
    GC_QueueHeldObjectsSeen(values, count, [](int32_t, const TVObjectBase*) {});
}

void GC_PrefetchArrayFields(const TVObjectBase* object) {
    __builtin_prefetch(static_cast<const RefDynamicArrayOfRValue*>(object)->OwnFields());
}

void GC_PrefetchArrayItems(const TVObjectBase* object) {
    const auto* array = static_cast<const RefDynamicArrayOfRValue*>(object);
    if (array->items) {
        __builtin_prefetch(array->items);
        __builtin_prefetch(reinterpret_cast<const char*>(array->items) + 64);
    }
}

bool TVObjectBase::Mark(uint32_t* bitmap, int32_t bits) {
    if (!g_GC.forced && generation > g_GC.collectedGeneration) return false;
    g_GC.forced = false;
    if (visitStamp == g_GC.stamp) return false;
    visitStamp = g_GC.stamp;
    ++g_GC.visited;
    // Found reachable again: a dispose method may run once more should it be lost later.
    flags &= ~OBJECT_FLAG_DISPOSED;

    if (objectKind == OBJECT_KIND_METHOD) {
        CScriptRef* method = static_cast<CScriptRef*>(this);
        Value_QueueMark(&method->companion);
        Value_QueueMark(&method->boundSelf);
        if (method->constructionPrototype) QueueMark(method->constructionPrototype, false);
    }

    SetMarkBit(bitmap, bits, gcSlot);
    if (prototype) QueueUnforced(prototype);
    ForEachMemberValue(this, [](const RValue* value) {
        if (TVObjectBase* held = GC_HeldObject(value)) QueueUnforced(held);
    });
    // A weak reference lives as long as its target does.
    for (uint32_t i = 0; i < weakReferrerCount; ++i) QueueUnforced(weakReferrers[i]);
    return true;
}

bool TVObjectBase::MarkThis(uint32_t* bitmap, int32_t bits) {
    if (visitStamp == g_GC.stamp) return false;
    visitStamp = g_GC.stamp;
    SetMarkBit(bitmap, bits, gcSlot);
    return true;
}

void TVObjectBase::MarkChildren(uint32_t* bitmap, int32_t bits) {
    if (prototype) prototype->MarkThis(bitmap, bits);
    ForEachMemberValue(this, [&](const RValue* value) {
        if (TVObjectBase* held = HeldObject(value)) held->MarkThis(bitmap, bits);
    });
}
