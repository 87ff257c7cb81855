#pragma once

#include <cstdint>

// What the kernel reports about this process (the files under /proc/self).

namespace platform {

// The process's private memory in bytes: its pages that no other process shares, clean and
// dirty. -1 when the kernel's figures cannot be read.
int64_t ProcessStatus_PrivateBytes();

// Stops in the debugger that traces the process (SIGTRAP). With none attached, nothing happens:
// the signal would end the process.
void ProcessStatus_BreakIntoDebugger();

// The process's id, as the kernel numbers it.
int32_t ProcessStatus_Id();

}  // namespace platform
