/*
 * Runs a Thread record on a native thread: Start fills the record and launches Thread_Main, which
 * calls the entry and then clears running, while Join waits and zeroes the handle.
 */
#include "runtime/threads/Thread.h"

#include "platform/threads/NativeThread.h"
#include "platform/threads/Sleep.h"
#include "platform/threads/ThreadLocal.h"

int MainThreadMark = -1;

namespace {

// Indexed by Thread::Priority, so the order must match that enum.
constexpr platform::ThreadPriority kPriorities[] = {
    platform::ThreadPriority::BelowNormal,
    platform::ThreadPriority::Normal,
    platform::ThreadPriority::TimeCritical,
};

void* Thread_Main(void* argument) {
    Thread* thread = static_cast<Thread*>(argument);
    if (MainThreadMark >= 0) Thread_TlsSetValue(MainThreadMark, nullptr);
    thread->entry(thread);
    thread->running = 0;
    return nullptr;
}

}  // namespace

bool Thread::Start(ThreadEntry entryFunction, void* entryData, const char* /*name*/, int priority) {
    // Set before the launch, because the new thread reads entry at once and may clear running
    // before NativeThread_Start returns.
    data = entryData;
    entry = entryFunction;
    running = 1;
    platform::NativeThreadHandle started = 0;
    const int error = platform::NativeThread_Start(Thread_Main, this, &started);
    if (error != 0) {
        lastError = error;
        running = 0;
        return false;
    }
    handle = started;
    if (priority >= BelowNormal && priority <= TimeCritical)
        platform::NativeThread_SetPriority(handle, kPriorities[priority]);
    return true;
}

void Thread::Join() {
    if (handle == 0) return;
    platform::NativeThread_Join(handle);
    handle = 0;
}

int Thread_TlsAlloc() { return platform::ThreadLocal_Alloc(); }

bool Thread_TlsSetValue(int index, void* value) { return platform::ThreadLocal_Set(index, value); }

// Widened before multiplying: 5,000,000 ms is 5,000,000,000 microseconds, too large for 32 bits.
void Thread_Sleep(uint32_t milliseconds) { platform::Sleep_Microseconds(int64_t(milliseconds) * 1000); }
