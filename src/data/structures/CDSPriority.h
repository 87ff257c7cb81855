#pragma once

#include "data/structures/DSGCProxy.h"
#include "data/structures/DSValue.h"
#include "runtime/values/Value.h"

#include <cstdint>

// The container behind `ds_priority_*`: pairs (values[i], priorities[i]) for i below count, in
// insertion order as changed by the removals; never sorted. Of equal priorities the earliest pair
// wins.
class CDS_Priority {
public:
    int32_t count = 0;
    int32_t valueCapacity = 0;
    RValue* values = nullptr;
    int32_t priorityCapacity = 0;
    RValue* priorities = nullptr;
    DS_ProxyLink proxy{DS_TYPE_PRIORITY, this};

    CDS_Priority() = default;
    ~CDS_Priority() { Clear(); }
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    void Add(const RValue* value, const RValue* priority);
    void ChangePriority(const RValue* value, const RValue* priority);
    void DeleteValue(const RValue* value);
    // result becomes real 0, then, unless empty, a copy of the chosen pair's value; the pair goes.
    void DeleteMax(RValue* result) { DeleteBest(result, 1); }
    void DeleteMin(RValue* result) { DeleteBest(result, -1); }
    RValue* FindMax() const { return count ? &values[Best(1)] : nullptr; }
    RValue* FindMin() const { return count ? &values[Best(-1)] : nullptr; }
    RValue* FindPriority(const RValue* value) const;
    int32_t Size() const { return count; }
    bool Empty() const { return count == 0; }
    // Releases every pair and gives up both arrays.
    void Clear();
    // Both arrays up to the source's capacities; the queue itself as the source leaves it as it is.
    void Assign(const CDS_Priority* source);

    bool ReadFromString(const char* text, bool legacy);
    char* WriteToString() const;

private:
    // The first pair whose priority is greatest (direction +1) or least (-1).
    int32_t Best(int direction) const;
    int32_t Find(const RValue* value) const;
    void DeleteBest(RValue* result, int direction);
    // Releases pair i and moves the last pair into its place.
    void RemovePair(int32_t i);
};
