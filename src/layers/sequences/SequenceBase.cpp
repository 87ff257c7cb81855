#include "layers/sequences/SequenceBase.h"

#include "runtime/gc/GarbageCollector.h"
#include "runtime/values/Value.h"

int32_t SequenceChangeCounter = 1;

int32_t Sequence_TakeStamp() {
    const int32_t stamp = SequenceChangeCounter;
    SequenceChangeCounter = int32_t(uint32_t(SequenceChangeCounter) + 1u);
    return stamp;
}

// Sequence objects have no slots, and a member that a lookup creates starts unset.
CSequenceBaseClass::CSequenceBaseClass() : TVObjectBase(0, VALUE_UNSET) {
    GC_RegisterObject(this);
    changeStamp = SequenceChangeCounter;
    refreshStamp = SequenceChangeCounter;
    Sequence_TakeStamp();
}

void CSequenceBaseClass::Free(bool keepSmallMap) {
    PreFree();
    FreeAndDelete(keepSmallMap, nullptr);
}

// PreFree ran on the main thread when the sweep found the object.
void CSequenceBaseClass::ThreadFree(bool keepSmallMap, GCDeferredList* deferred) { FreeAndDelete(keepSmallMap, deferred); }

bool CSequenceBaseClass::ChangedSince(int32_t stamp) {
    if (refreshStamp < SequenceChangeCounter) {
        RefreshChangeStamp();
        refreshStamp = SequenceChangeCounter;
    }
    return stamp < changeStamp;
}

void CSequenceBaseClass::MarkChanged() { changeStamp = Sequence_TakeStamp(); }

float Sequence_ToFloat(double value) {
    constexpr double kMax = 3.4028234663852886e38;
    if (value > kMax) return float(kMax);
    if (value < -kMax) return float(-kMax);
    return float(value);
}
