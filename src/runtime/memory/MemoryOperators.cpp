// The global allocation operators: every new and delete of the program goes through the memory
// manager, with fixed source tags (the source "Platform/MemoryManager", line 1856 for
// new and 1868 for new[], both cleared).
//
// Where C++ differs from the manager's "the caller receives null": a throwing new throws
// std::bad_alloc on failure (after the manager's failure handler has run), since code after a
// new-expression may assume a non-null result; and a request of 0 bytes is served as 1 byte, since
// new must return a distinct pointer. The nothrow forms return null and never let an exception
// (from the failure handler) escape.

#include "runtime/memory/MemoryManager.h"

#include <cstddef>
#include <new>

namespace {

constexpr const char* kTagFile = "Platform/MemoryManager";
constexpr int kNewLine = 1856;
constexpr int kNewArrayLine = 1868;

void* AllocOrThrow(std::size_t size, int line) {
    void* p = MemoryManager_Alloc(size ? size : 1, kTagFile, line, true);
    if (!p) throw std::bad_alloc();
    return p;
}

void* AllocOrNull(std::size_t size, int line) noexcept {
    try {
        return MemoryManager_Alloc(size ? size : 1, kTagFile, line, true);
    } catch (...) {
        return nullptr;
    }
}

void* AlignedOrThrow(std::size_t size, std::align_val_t alignment, int line) {
    void* p = MemoryManager_AllocAligned(size ? size : 1, static_cast<std::size_t>(alignment), kTagFile, line, true);
    if (!p) throw std::bad_alloc();
    return p;
}

void* AlignedOrNull(std::size_t size, std::align_val_t alignment, int line) noexcept {
    return MemoryManager_AllocAligned(size ? size : 1, static_cast<std::size_t>(alignment), kTagFile, line, true);
}

}  // namespace

void* operator new(std::size_t size) { return AllocOrThrow(size, kNewLine); }
void* operator new[](std::size_t size) { return AllocOrThrow(size, kNewArrayLine); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocOrNull(size, kNewLine); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocOrNull(size, kNewArrayLine); }

void* operator new(std::size_t size, std::align_val_t alignment) { return AlignedOrThrow(size, alignment, kNewLine); }
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AlignedOrThrow(size, alignment, kNewArrayLine);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AlignedOrNull(size, alignment, kNewLine);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AlignedOrNull(size, alignment, kNewArrayLine);
}

// Every delete form frees through the manager, which finds pools, heap blocks and aligned blocks
// by themselves: the size and alignment arguments are not needed.
void operator delete(void* p) noexcept { MemoryManager_Free(p); }
void operator delete[](void* p) noexcept { MemoryManager_Free(p); }
void operator delete(void* p, std::size_t) noexcept { MemoryManager_Free(p); }
void operator delete[](void* p, std::size_t) noexcept { MemoryManager_Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { MemoryManager_Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { MemoryManager_Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { MemoryManager_Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { MemoryManager_Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { MemoryManager_Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { MemoryManager_Free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { MemoryManager_Free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { MemoryManager_Free(p); }
