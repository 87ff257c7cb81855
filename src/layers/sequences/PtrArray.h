#pragma once

#include <cstdint>

// A counted block of 8-byte items (the paths of a sequence instance's records).
struct PtrArray {
    int32_t count = 0;
    void** items = nullptr;
};

// Frees the block; the count becomes 0.
void PtrArray_Free(PtrArray* array);
// The target becomes a copy of the source in a block of exactly its count; nothing when both are
// the same record.
PtrArray* PtrArray_Assign(PtrArray* target, const PtrArray* source);
