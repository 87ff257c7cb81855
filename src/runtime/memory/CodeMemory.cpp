/*
 * Forwards to the memory manager, passing this wrapper's own source location, not the caller's.
 */
#include "runtime/memory/CodeMemory.h"

#include "runtime/memory/MemoryManager.h"

void* Code_Alloc(size_t size) { return MemoryManager_Alloc(size, __FILE__, __LINE__, false); }

void* Code_Realloc(void* block, size_t size) { return MemoryManager_Realloc(block, size, __FILE__, __LINE__); }
