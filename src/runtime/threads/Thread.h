#pragma once

#include <atomic>
#include <cstdint>

struct Mutex;
struct Thread;

// The function a thread runs; it finds what to work on in the record's data.
using ThreadEntry = void (*)(Thread* thread);

// A thread of the runner. The owner makes the termination lock ("TermMutex"), starts the thread,
// asks it to end through the stop request and joins it.
struct Thread {
    // Priority classes accepted by Start; any other value leaves the system's default.
    enum Priority { BelowNormal = 0, Normal = 1, TimeCritical = 2 };

    uint64_t handle = 0;  // 0 when no thread is started or it has been joined
    int32_t lastError = 0;
    // Written by the owner and read by the thread under the termination lock; atomic as well,
    // because some threads poll it without the lock.
    std::atomic<uint8_t> stopRequest{0};
    // 1 from Start until the entry function has returned; owners poll it without a lock.
    std::atomic<uint8_t> running{0};
    void* data = nullptr;
    ThreadEntry entry = nullptr;
    Mutex* termMutex = nullptr;

    // Starts entry on a new thread with this record. The priority is applied where the system
    // allows it and never fails the start. On failure the error code is kept in lastError,
    // running is cleared and nothing runs.
    bool Start(ThreadEntry entryFunction, void* entryData, const char* name, int priority);
    // Waits without a time-out for the thread to end; nothing when no thread was started.
    void Join();
};

// The runner's thread-local slot: holds 1 on the main thread and null on every thread started
// through Thread. -1 until start-up allocates it.
extern int MainThreadMark;

int Thread_TlsAlloc();
bool Thread_TlsSetValue(int index, void* value);
void Thread_Sleep(uint32_t milliseconds);
