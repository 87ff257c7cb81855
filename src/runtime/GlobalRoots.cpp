/*
 * Keeps the collector's global roots: the global object and a container, made on first use, that
 * holds objects added to it. Adding and removing both go through GC_GetGlobalContainer, so either
 * may come first. Resetting drops the pointers, and the next use makes a new container.
 */
#include "runtime/GlobalRoots.h"

#include "runtime/GarbageCollector.h"
#include "runtime/Instance.h"
#include "runtime/ObjectContainer.h"
#include "runtime/SharedPrototypes.h"
#include "runtime/Support.h"

#include <algorithm>
#include <cmath>

TVObjectBase* g_GlobalObject = nullptr;

namespace {

GCObjectContainer* s_globalContainer = nullptr;

}  // namespace

GCObjectContainer* GC_GetGlobalContainer() {
    if (!s_globalContainer) s_globalContainer = new GCObjectContainer();
    return s_globalContainer;
}

void GC_AddToGlobalContainer(TVObjectBase* object) {
    GCObjectContainer* container = GC_GetGlobalContainer();
    container->held.Insert(object, object);
    // The container now references the object, so the collector is told of the new edge.
    GC_WriteBarrier(container, object);
}

void GC_RemoveFromGlobalContainer(TVObjectBase* object) {
    if (object->objectKind == OBJECT_KIND_INSTANCE) static_cast<CInstance*>(object)->ReleasePhysicsLink();
    GCObjectContainer::ObjectSet& held = GC_GetGlobalContainer()->held;
    held.Delete(object);
    // Rooms come and go with many instances; a set that emptied out is shrunk back.
    if (held.count < held.capacity / 4) {
        // With 10 objects in a capacity of 64, 10 is below 16, so the wanted size is ceil(16.67) =
        // 17 and the new capacity 32, unless the small-map minimum is larger.
        const double wanted = std::max(double(OBJECT_SMALL_MAP_CAPACITY), std::ceil(held.count * 1.6666666));
        const uint64_t capacity = Support_NextPowerOfTwo(uint64_t(wanted));
        // The minimum may exceed the present capacity; this test keeps a removal from growing the
        // set.
        if (capacity <= uint64_t(held.capacity)) held.Rehash(int32_t(capacity));
    }
}

void GC_ResetGlobals() {
    // Must run while g_GlobalObject still points at the object.
    if (g_GlobalObject) GC_ForgetObject(g_GlobalObject);
    g_GlobalObject = nullptr;
    s_globalContainer = nullptr;
    g_SharedPrototypes = SharedPrototypes{};
}
