/*
 * Lets one reachable object keep a set of others alive: marking it queues each held object, and
 * both ways of freeing it end in FreeAndDelete.
 */
#include "runtime/objects/ObjectContainer.h"

#include "runtime/gc/GarbageCollector.h"
#include "runtime/values/Value.h"

GCObjectContainer::GCObjectContainer() : TVObjectBase(0, VALUE_UNSET) {
    GC_RegisterObject(this);
    objectKind = OBJECT_KIND_CONTAINER;
}

bool GCObjectContainer::Mark(uint32_t* bitmap, int32_t bits) {
    if (!TVObjectBase::Mark(bitmap, bits)) return false;
    // Reached only when the base's Mark returns true; otherwise nothing held is queued.
    held.ForEach([](ObjectSet::Element& element) { QueueMark(element.key, false); });
    return true;
}

void GCObjectContainer::Free(bool keepSmallMap) { FreeAndDelete(keepSmallMap, nullptr); }

void GCObjectContainer::ThreadFree(bool keepSmallMap, GCDeferredList* deferred) {
    FreeAndDelete(keepSmallMap, deferred);
}
