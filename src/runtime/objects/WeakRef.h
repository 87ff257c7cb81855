#pragma once

#include "runtime/objects/ObjectBase.h"

// A reference that does not keep its target alive: the target lists its weak referrers and clears
// them when it is freed, and marking the target keeps its weak references alive. Scripts read the
// target through the "ref" member.
class CWeakRef : public TVObjectBase {
public:
    TVObjectBase* target = nullptr;  // not owned, not marked

    CWeakRef();
    ~CWeakRef() override;

    void Free(bool keepSmallMap) override;
    void ThreadFree(bool keepSmallMap, GCDeferredList* deferred) override;
    void PreFree() override;

    // Leaves the referrer list of a previous, different target; the caller enters the new
    // target's list itself.
    void SetTarget(TVObjectBase* newTarget);
};
