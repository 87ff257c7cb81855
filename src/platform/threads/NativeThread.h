#pragma once

#include <cstdint>

namespace platform {

// Handle of a started native thread; never 0 for a running one, so 0 can mean "no thread".
using NativeThreadHandle = uint64_t;
using NativeThreadRoutine = void* (*)(void* argument);

enum class ThreadPriority { BelowNormal, Normal, TimeCritical };

// Starts routine(argument) on a new thread. Returns 0 and stores the handle, or returns the
// system's error code.
int NativeThread_Start(NativeThreadRoutine routine, void* argument, NativeThreadHandle* handle);

// Best effort: a scheduling class the system refuses (real-time without the privilege, for
// example) leaves the thread as it was and answers false.
bool NativeThread_SetPriority(NativeThreadHandle handle, ThreadPriority priority);

// Waits for the thread to end and releases it; the handle is invalid afterwards.
void NativeThread_Join(NativeThreadHandle handle);

}  // namespace platform
