/*
 * Hands out and takes back the memory that value stacks live in: a pool serves the standard size,
 * the memory manager the larger ones. A block must come back with the size it was given, since
 * that size alone tells which source frees it.
 */
#include "runtime/interpreter/ValueStack.h"

#include "runtime/memory/Bucket.h"
#include "runtime/memory/MemoryManager.h"

namespace {
constinit CBucket<VM_STACK_BLOCK_SIZE, 8 * VM_STACK_BLOCK_SIZE, 0> s_blocks;
bool s_blocksReady = false;
}  // namespace

uint8_t* VM_TakeStackBlock(uint32_t bytes, int32_t* size) {
    if (bytes <= VM_STACK_BLOCK_SIZE) {
        if (!s_blocksReady) {
            s_blocks.Init();
            s_blocksReady = true;
        }
        *size = int32_t(VM_STACK_BLOCK_SIZE);
        return static_cast<uint8_t*>(s_blocks.Alloc(false));
    }
    if (bytes > VM_STACK_LIMIT) return nullptr;
    // Rounds up to whole steps: 0x8001 bytes need one step and give a block of 0xC000.
    const uint32_t steps = (bytes - VM_STACK_BLOCK_SIZE + VM_STACK_GROWTH - 1) / VM_STACK_GROWTH;
    *size = int32_t(VM_STACK_BLOCK_SIZE + steps * VM_STACK_GROWTH);
    return static_cast<uint8_t*>(MemoryManager_Alloc(size_t(*size), __FILE__, __LINE__, false));
}

void VM_ReturnStackBlock(uint8_t* block, int32_t size) {
    if (size == int32_t(VM_STACK_BLOCK_SIZE))
        s_blocks.Free(block);
    else
        MemoryManager_Free(block);
}
