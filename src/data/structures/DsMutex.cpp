/*
 * Locks and unlocks one process-wide mutex, initialised once through a function-local static even
 * when several threads arrive first.
 */
#include "data/structures/DsMutex.h"

#include "runtime/threads/Mutex.h"

namespace {

Mutex* DsMutex() {
    static Mutex* const mutex = [] {
        static Mutex cell;
        Mutex_Init(&cell, "DsMutex");
        return &cell;
    }();
    return mutex;
}

}  // namespace

void DsMutex_Lock() { Mutex_Lock(DsMutex()); }

void DsMutex_Unlock() { Mutex_Unlock(DsMutex()); }
