#pragma once

#include <cstddef>

// The script runtime's blocks from the memory manager, not cleared; returned with VM_Free.
void* Code_Alloc(size_t size);
void* Code_Realloc(void* block, size_t size);
