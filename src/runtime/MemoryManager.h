#pragma once

#include <cstddef>
#include <cstdint>

// The runner's one source of dynamic memory: size-class pools for small requests, tracked C-heap
// blocks for the rest. Every call names the source file and line that asked (not stored).

void MemoryManager_Init();
void* MemoryManager_Alloc(size_t size, const char* file, int line, bool clear);
void MemoryManager_Free(void* pointer);
void* MemoryManager_Realloc(void* pointer, size_t size, const char* file, int line);
void MemoryManager_ReallocPtr(void** pointer, size_t size, const char* file, int line);
void* MemoryManager_AllocAligned(size_t size, size_t alignment, const char* file, int line, bool clear);
bool MemoryManager_IsBlock(const void* pointer);
char* MemoryManager_StrDup(const char* text, const char* file, int line);
