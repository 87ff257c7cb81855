#pragma once

#include "runtime/objects/ObjectBase.h"

#include <cstdint>

// Numbers the changes of sequence objects: taking a stamp takes the current value and counts on.
// Starts at 1; main thread only.
extern int32_t SequenceChangeCounter;

// The base of every collected sequence object: sequences, their instances, tracks, keyframe
// stores, keyframes, keys, curves and evaluation nodes. Cached derived data (baked curves, baked
// parameter rows) is rebuilt only when a change stamp says that a part changed.
//
// Sequence objects never delete one another: references between them are followed by their Mark
// overrides and stored through the write barrier, and the collector frees what nothing reaches.
class CSequenceBaseClass : public TVObjectBase {
public:
    CSequenceBaseClass();

    // Members released, then the object deleted, on either thread.
    void Free(bool keepSmallMap) override;
    void ThreadFree(bool keepSmallMap, GCDeferredList* deferred) override;

    // Raises the change stamp to the newest stamp among the parts that changed since it; the base
    // has no parts.
    virtual void RefreshChangeStamp() {}
    // Whether the object changed after stamp (a signed comparison). Refreshes the stamp first, at
    // most once for each value of the change counter.
    bool ChangedSince(int32_t stamp);
    void MarkChanged();

    int32_t changeStamp;
    int32_t refreshStamp;
};

// The current counter value, counting on; wraps without overflowing.
int32_t Sequence_TakeStamp();

// A script's real as a stored float: values beyond the float range become its largest finite
// value of that sign (NaN stays NaN).
float Sequence_ToFloat(double value);
