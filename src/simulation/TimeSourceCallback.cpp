/*
 * Wraps a copy of a callback value in a collector object that queues the copy whenever it is
 * itself marked.
 */
#include "simulation/TimeSourceCallback.h"

#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"

TSCallback_GCProxy::TSCallback_GCProxy(const RValue& held) : TVObjectBase(0, VALUE_UNSET) {
    GC_RegisterObject(this);
    objectKind = OBJECT_KIND_CONTAINER;
    GCOwnerScope owner(this);
    Value_InitCopy(&method, &held);
    // Comes last, so the container receives the proxy with its method already filled in.
    GC_AddToGlobalContainer(this);
}

bool TSCallback_GCProxy::Mark(uint32_t* bitmap, int32_t bits) {
    // A false result from the base ends the call before the method is queued.
    if (!TVObjectBase::Mark(bitmap, bits)) return false;
    GCOwnerScope owner(this);
    Value_QueueMark(&method);
    return true;
}

void TSCallback_GCProxy::Free(bool keepSmallMap) { FreeAndDelete(keepSmallMap, nullptr); }

void TSCallback_GCProxy::ThreadFree(bool keepSmallMap, GCDeferredList* deferred) { FreeAndDelete(keepSmallMap, deferred); }
