#pragma once

#include "runtime/objects/ObjectBase.h"

struct CLayer;

// Keeps the script and effect values of one layer alive: made the first time the layer stores an
// object value, held in the collector's global container, and marking the layer's values whenever
// it is marked. When the layer's data is released the proxy forgets its layer and leaves the
// container, so the collector frees it.
class Layer_GCProxy : public TVObjectBase {
public:
    explicit Layer_GCProxy(CLayer* owner);

    bool Mark(uint32_t* bitmap, int32_t bits) override;
    void Free(bool keepSmallMap) override;
    void ThreadFree(bool keepSmallMap, GCDeferredList* deferred) override;

    CLayer* layer;
};
