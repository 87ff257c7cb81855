#include "layers/sequences/SequencePathStack.h"

#include "runtime/containers/GrowByDoubling.h"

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
