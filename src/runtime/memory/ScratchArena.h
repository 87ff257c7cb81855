#pragma once

#include <cstddef>

// Per-frame scratch memory for what builtins must hand out beyond their own return, such as the
// texts of non-string arguments. Nothing is freed one by one: the frame's end resets it all, and the
// arena settles at the largest demand of one frame. Main thread only.

// n bytes, aligned for any value, valid until the next reset.
void* ScratchArena_Alloc(size_t n);

// Once per frame: frees the overflow blocks and grows the base block to the size the frame needed.
void ScratchArena_Reset();
