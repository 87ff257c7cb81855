/*
 * Keeps the script matrix stack as a fixed array with a depth, starting from an identity base and
 * returning to it on excess pops.
 */
#include "graphics/device/MatrixStack.h"

#include "graphics/device/TransformMatrices.h"

namespace {

ScriptMatrixStack ClearedStack() {
    ScriptMatrixStack stack{};
    stack.Clear();
    return stack;
}

}  // namespace

ScriptMatrixStack g_MatrixStack = ClearedStack();

void ScriptMatrixStack::Clear() {
    depth = 0;
    GR_Matrix_Identity(entries[0]);
}

float* ScriptMatrixStack::Raise() { return entries[++depth]; }

void ScriptMatrixStack::Pop() {
    if (--depth < 0) Clear();
}
