#pragma once

#include <cstdint>

class CSequence;

// The sequence table: a sequence's id is its slot, and a null slot is free.
class CSequenceManager {
public:
    // Null for an id outside the table or a free slot.
    CSequence* GetSequence(int32_t id) const { return id >= 0 && id < capacity ? sequences[id] : nullptr; }

    CSequence** sequences = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

extern CSequenceManager g_SequenceManager;
