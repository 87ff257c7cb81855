/*
 * Copies and joins texts in blocks from the memory manager, which the caller owns and hands back
 * through the release function here.
 */
#include "runtime/values/VMString.h"

#include "runtime/memory/MemoryManager.h"

#include <cstring>

char* VM_StrDup(const char* text) {
    if (!text) return nullptr;
    return MemoryManager_StrDup(text, __FILE__, __LINE__);
}

char* VM_StrConcat(const char* a, const char* b) {
    if (!a || !b) return VM_StrDup(a ? a : b);
    const size_t lengthA = std::strlen(a);
    const size_t lengthB = std::strlen(b);
    char* block = static_cast<char*>(MemoryManager_Alloc(lengthA + lengthB + 1, __FILE__, __LINE__, false));
    std::memcpy(block, a, lengthA);
    // The extra byte copies b's terminator, ending the joined text.
    std::memcpy(block + lengthA, b, lengthB + 1);
    return block;
}

void VM_Free(void* block) { MemoryManager_Free(block); }
