#pragma once

#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Value.h"

struct GCDeferredList;

// Keeps the method of a time source's callback alive: held in the collector's global container
// until its source lets it go, and marking the method whenever it is marked.
class TSCallback_GCProxy final : public TVObjectBase {
public:
    explicit TSCallback_GCProxy(const RValue& method);

    bool Mark(uint32_t* bitmap, int32_t bits) override;
    void Free(bool keepSmallMap) override;
    void ThreadFree(bool keepSmallMap, GCDeferredList* deferred) override;

    RValue method;
};
