#include "runtime/memory/ScratchArena.h"

#include "runtime/memory/CodeMemory.h"
#include "runtime/values/VMString.h"

#include <algorithm>
#include <cstdint>

namespace {

// An overflow block, chained in front of its bytes.
struct OverflowBlock {
    OverflowBlock* next;
    alignas(16) unsigned char bytes[];
};

struct ScratchArena {
    unsigned char* position;
    size_t remaining;
    size_t size;  // of the newest block; the base block grows to it at the next reset
    unsigned char* base;
    size_t baseSize;
    OverflowBlock* overflow;
};

// The one arena of the runtime; all zero until first use.
ScratchArena s_arena;

constexpr size_t kAlignment = 16;

}  // namespace

void* ScratchArena_Alloc(size_t n) {
    n = (n + kAlignment - 1) & ~(kAlignment - 1);
    if (s_arena.remaining < n) {
        const size_t size = std::max(s_arena.size + s_arena.size / 2, n + n / 2);
        auto* block = static_cast<OverflowBlock*>(Code_Alloc(sizeof(OverflowBlock) + size));
        block->next = s_arena.overflow;
        s_arena.overflow = block;
        s_arena.size = size;
        s_arena.position = block->bytes;
        s_arena.remaining = size;
    }
    void* bytes = s_arena.position;
    s_arena.position += n;
    s_arena.remaining -= n;
    return bytes;
}

void ScratchArena_Reset() {
    while (OverflowBlock* block = s_arena.overflow) {
        s_arena.overflow = block->next;
        VM_Free(block);
    }
    if (s_arena.size > s_arena.baseSize) {
        // Nothing in the old base block is kept: a fresh block spares the copy.
        VM_Free(s_arena.base);
        s_arena.base = static_cast<unsigned char*>(Code_Alloc(s_arena.size));
        s_arena.baseSize = s_arena.size;
    }
    s_arena.position = s_arena.base;
    s_arena.remaining = s_arena.baseSize;
}
