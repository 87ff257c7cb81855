#include "runtime/threads/Timing.h"

#include "platform/threads/Clock.h"
#include "platform/threads/Timer.h"

#include <atomic>

namespace {

std::atomic<int64_t (*)()> s_read{platform::Clock_Microseconds};
std::atomic<void (*)(int64_t)> s_waitUntil{platform::Timer_WaitUntil};

// The start reading, taken from the device on first use (or again when a device is installed).
std::atomic<int64_t>& StartReading() {
    static std::atomic<int64_t> start{s_read.load()()};
    return start;
}

}  // namespace

void Timing_Init() { StartReading(); }

// The start is read first: the first call of a process would otherwise be free to read the clock
// before the start is taken, and answer a time below zero.
int64_t Timing_Now() {
    const int64_t start = StartReading().load(std::memory_order_relaxed);
    return s_read.load(std::memory_order_relaxed)() - start;
}

int64_t Timing_StartCount() { return StartReading().load(std::memory_order_relaxed); }

void Timing_TimerWaitUntil(int64_t due) {
    s_waitUntil.load(std::memory_order_relaxed)(due + StartReading().load(std::memory_order_relaxed));
}

void Timing_SetDevice(TimingDevice device) {
    s_read = device.read ? device.read : platform::Clock_Microseconds;
    s_waitUntil = device.waitUntil ? device.waitUntil : platform::Timer_WaitUntil;
    StartReading() = s_read.load()();
}
