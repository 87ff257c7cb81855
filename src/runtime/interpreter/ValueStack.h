#pragma once

#include <cstdint>

// The blocks that value stacks live in: 32 KiB blocks from a pool (with its "BucketMutex"), and
// larger ones, made when a stack grows, from the memory manager.

inline constexpr uint32_t VM_STACK_BLOCK_SIZE = 0x8000;
inline constexpr uint32_t VM_STACK_GROWTH = 0x4000;
// Below this many free bytes the stack grows before the next instruction.
inline constexpr uint32_t VM_STACK_MARGIN = 1024;
// No stack grows past this: only runaway recursion or broken code would need more.
inline constexpr uint32_t VM_STACK_LIMIT = 64u << 20;

// A block of at least `bytes`: a pooled one when that fits, else 32 KiB plus whole growth steps.
// Null when more than the limit is asked for; *size receives the block's size.
uint8_t* VM_TakeStackBlock(uint32_t bytes, int32_t* size);
void VM_ReturnStackBlock(uint8_t* block, int32_t size);
