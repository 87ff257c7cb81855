#pragma once

#include <cstdint>

// A counted block of 8-byte items: the path of a sequence instance's sound or instance record.
struct SequencePathArray {
    int32_t count = 0;
    void** items = nullptr;
};

// Frees the block; the count becomes 0.
void PtrArray_Free(SequencePathArray* array);
// The target becomes a copy of the source in a block of exactly its count; nothing when both are
// the same record.
SequencePathArray* PtrArray_Assign(SequencePathArray* target, const SequencePathArray* source);
