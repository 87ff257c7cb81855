/*
 * Frees and copies the counted pointer blocks that hold a path. Only the pointers are copied,
 * never the objects they point to, and each array owns its own block.
 */
#include "layers/sequences/SequencePathArray.h"

#include "runtime/memory/MemoryManager.h"

#include <cstring>

void PtrArray_Free(SequencePathArray* array) {
    MemoryManager_Free(array->items);
    array->items = nullptr;
    array->count = 0;
}

SequencePathArray* PtrArray_Assign(SequencePathArray* target, const SequencePathArray* source) {
    // Without this test, freeing the target would also destroy the source before it is copied.
    if (target == source) return target;
    PtrArray_Free(target);
    if (source->count <= 0) return target;
    target->items = static_cast<void**>(MemoryManager_Alloc(sizeof(void*) * size_t(source->count), __FILE__, __LINE__, false));
    std::memcpy(target->items, source->items, sizeof(void*) * size_t(source->count));
    target->count = source->count;
    return target;
}
