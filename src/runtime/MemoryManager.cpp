// Placeholder until the pooled manager lands: plain C heap.
#include "runtime/MemoryManager.h"

#include <cstdlib>
#include <cstring>

// The C heap needs no setup.
void MemoryManager_Init() {}

void* MemoryManager_Alloc(size_t size, const char*, int, bool clear) {
    // A zero-size request gives null, so null does not always mean that memory ran out.
    if (size == 0) return nullptr;
    return clear ? std::calloc(1, size) : std::malloc(size);
}

void MemoryManager_Free(void* pointer) { std::free(pointer); }

void* MemoryManager_Realloc(void* pointer, size_t size, const char*, int) {
    // Freed explicitly because the C library's realloc does not treat size zero the same way
    // everywhere.
    if (size == 0) { std::free(pointer); return nullptr; }
    return std::realloc(pointer, size);
}

// A null *pointer acts as a new allocation; size zero frees the block and leaves *pointer null.
void MemoryManager_ReallocPtr(void** pointer, size_t size, const char* file, int line) {
    *pointer = MemoryManager_Realloc(*pointer, size, file, line);
}

void* MemoryManager_AllocAligned(size_t size, size_t alignment, const char*, int, bool clear) {
    if (size == 0) return nullptr;
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at
    // alignment 16 become 32. Only the requested bytes are cleared below, not the padding.
    void* p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    if (p && clear) std::memset(p, 0, size);
    return p;
}

// Nothing records the blocks handed out, so no pointer is recognised.
bool MemoryManager_IsBlock(const void*) { return false; }

char* MemoryManager_StrDup(const char* text, const char* file, int line) {
    // The extra byte holds the terminator; text must not be null.
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MemoryManager_Alloc(n, file, line, true));
    std::memcpy(copy, text, n);
    return copy;
}
