#include "runtime/gc/GarbageCollector.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Value.h"
#include "runtime/objects/WeakRef.h"

namespace {

void SetMarkBit(uint32_t* bitmap, int32_t bits, int32_t slot) {
    if (slot >= 0 && slot < bits) bitmap[slot >> 5] |= 1u << (slot & 31);
}

// Members that hold an object for MarkChildren: objects and accessors.
TVObjectBase* HeldObject(const RValue* value) {
    const uint32_t kind = Value_Kind(value);
    return kind == VALUE_OBJECT || kind == VALUE_ACCESSOR ? value->object : nullptr;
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

void Value_QueueMark(const RValue* value) {
    switch (Value_Kind(value)) {
    case VALUE_ARRAY:
        if (value->array) TVObjectBase::QueueMark(value->array, false);
        break;
    case VALUE_OBJECT:
    case VALUE_ACCESSOR:
        if (value->object) TVObjectBase::QueueMark(value->object, false);
        break;
    default:
        break;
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
    if (prototype) QueueMark(prototype, false);
    ForEachMemberValue(this, [](const RValue* value) { Value_QueueMark(value); });
    // A weak reference lives as long as its target does.
    for (uint32_t i = 0; i < weakReferrerCount; ++i) QueueMark(weakReferrers[i], false);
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
