#pragma once

#include "runtime/containers/HashMap.h"
#include "runtime/objects/ObjectBase.h"

// An object that keeps other objects alive for as long as it is reachable itself.
class GCObjectContainer : public TVObjectBase {
public:
    using ObjectSet = HashMap<TVObjectBase*, TVObjectBase*>;

    ObjectSet held{OBJECT_SMALL_MAP_CAPACITY};  // key and value are the same object

    GCObjectContainer();

    bool Mark(uint32_t* bitmap, int32_t bits) override;
    void Free(bool keepSmallMap) override;
    void ThreadFree(bool keepSmallMap, GCDeferredList* deferred) override;
};
