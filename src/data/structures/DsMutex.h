#pragma once

// "DsMutex": guards the data-structure handle tables and every map operation. Re-entrant, because
// map builtins call container code that takes it again. Made on first use.
void DsMutex_Lock();
void DsMutex_Unlock();

// Holds DsMutex for a scope, also while an error report unwinds it.
class DsMutexLock {
public:
    DsMutexLock() { DsMutex_Lock(); }
    ~DsMutexLock() { DsMutex_Unlock(); }
    DsMutexLock(const DsMutexLock&) = delete;
    DsMutexLock& operator=(const DsMutexLock&) = delete;
};
