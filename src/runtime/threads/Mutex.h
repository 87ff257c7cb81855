#pragma once

// A named lock. The holder keeps a pointer to a re-entrant critical section that lives on the C
// heap, so that the memory manager can create its own locks without allocating through itself.
// The name documents the lock's role at its creation site; it is not stored.

namespace platform { class CriticalSection; }

struct Mutex {
    platform::CriticalSection* section = nullptr;
};

void Mutex_Create(Mutex* holder, const char* name);
void Mutex_Init(Mutex* holder, const char* name);
void Mutex_Destroy(Mutex* holder);
bool Mutex_Lock(Mutex* holder);
void Mutex_Unlock(Mutex* holder);

// Holds a mutex for the lifetime of the scope; every lock of the runtime is taken this way so that
// no early return or unwinding can leave one held.
class MutexLock {
public:
    explicit MutexLock(Mutex* mutex) : mutex_(mutex) { if (mutex_) Mutex_Lock(mutex_); }
    ~MutexLock() { MutexLock_Release(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    // Leaves the mutex early; the destructor then does nothing.
    void MutexLock_Release() {
        if (mutex_) Mutex_Unlock(mutex_);
        mutex_ = nullptr;
    }

private:
    Mutex* mutex_;
};
