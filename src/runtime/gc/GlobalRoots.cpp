#include "runtime/gc/GlobalRoots.h"

#include "runtime/gc/GCThread.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/instances/Instance.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/ObjectContainer.h"
#include "runtime/objects/SharedPrototypes.h"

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
    GC_WriteBarrier(container, object);
}

void GC_RemoveFromGlobalContainer(TVObjectBase* object) {
    if (object->objectKind == OBJECT_KIND_INSTANCE) static_cast<CInstance*>(object)->ReleasePhysicsLink();
    // Nothing holds it when there is no container: none is made just to be left empty (a sweep
    // after a game restart lets objects go that were held by the container it dropped).
    if (!s_globalContainer) return;
    GCObjectContainer::ObjectSet& held = s_globalContainer->held;
    held.Delete(object);
    // Rooms come and go with many instances; a set that emptied out is shrunk back.
    if (held.count < held.capacity / 4) held.Shrink(OBJECT_SMALL_MAP_CAPACITY);
}

void GC_ResetGlobals() {
    GC_WaitForThread();
    if (g_GlobalObject) GC_ForgetObject(g_GlobalObject);
    g_GlobalObject = nullptr;
    s_globalContainer = nullptr;
    SharedPrototypes_Forget();
    // The cached function objects and methods hang off the container just dropped.
    Method_ResetCaches();
}
