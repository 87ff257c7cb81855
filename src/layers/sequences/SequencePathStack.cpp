/*
 * Holds the global stack of objects that a walk over a sequence is inside of. Push and pop must
 * pair up, which SequencePathEntry does by scope, because both the search for a repeated sequence
 * and the path hash read the whole stack as it stands.
 */
#include "layers/sequences/SequencePathStack.h"

#include "runtime/containers/GrowByDoubling.h"

#include <algorithm>

SequencePathStack g_SequencePathStack;

void* SequencePathStack_Push(void* result, TVObjectBase* object) {
    SequencePathStack& stack = g_SequencePathStack;
    if (stack.count == stack.capacity) GrowByDoubling(stack.items, stack.capacity);
    stack.items[stack.count++] = object;
    return result;
}

void SequencePathStack_Pop() {
    if (g_SequencePathStack.count > 0) --g_SequencePathStack.count;
}

bool SequencePathStack_Contains(const TVObjectBase* object) {
    const SequencePathStack& stack = g_SequencePathStack;
    return std::find(stack.items, stack.items + stack.count, object) != stack.items + stack.count;
}

uint32_t SequencePathHash() {
    const SequencePathStack& stack = g_SequencePathStack;
    uint32_t hash = 0;
    for (int32_t i = 0; i < stack.count; ++i) {
        const auto address = uint32_t(reinterpret_cast<uintptr_t>(stack.items[i]));
        // The place sets the shift, so order counts: entry 0 uses 7, entry 25 uses 0. Both shifts
        // stay within 0 to 31.
        const uint32_t shift = uint32_t(i + 7) % 32u;
        hash ^= (address << (31u - shift)) | (address >> shift);
    }
    return hash & 0x7FFFFFFFu;
}
