#pragma once

#include <cstdint>

// The scripts' matrix stack: a base entry and up to 50 pushed entries, for the whole run (room
// changes leave it alone). The top entry is entries[depth]. Main thread only.
struct ScriptMatrixStack {
    static constexpr int32_t kMaxDepth = 50;

    float entries[kMaxDepth + 1][16];
    int32_t depth;

    // Depth 0 with the identity as the base.
    void Clear();
    float* Top() { return entries[depth]; }
    bool Full() const { return depth >= kMaxDepth; }
    // Raises the depth by one (the caller checked Full) and answers the new top; its contents are
    // what that entry last held.
    float* Raise();
    // Lowers the depth by one; below the base it clears instead.
    void Pop();
};

// Starts cleared.
extern ScriptMatrixStack g_MatrixStack;
