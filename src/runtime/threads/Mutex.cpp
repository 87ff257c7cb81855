#include "runtime/threads/Mutex.h"

#include "platform/threads/CriticalSection.h"

#include <cstdlib>
#include <new>

void Mutex_Create(Mutex* holder, const char* /*name*/) {
    // The C heap, not the memory manager: the manager's own locks are made through here.
    void* memory = std::malloc(sizeof(platform::CriticalSection));
    if (!memory) std::abort();
    holder->section = new (memory) platform::CriticalSection();
}

void Mutex_Init(Mutex* holder, const char* name) { Mutex_Create(holder, name); }

void Mutex_Destroy(Mutex* holder) {
    if (!holder->section) return;
    holder->section->~CriticalSection();
    std::free(holder->section);
    holder->section = nullptr;
}

bool Mutex_Lock(Mutex* holder) {
    holder->section->Enter();
    return true;
}

void Mutex_Unlock(Mutex* holder) { holder->section->Leave(); }
