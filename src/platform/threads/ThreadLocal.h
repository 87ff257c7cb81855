#pragma once

namespace platform {

// A process-wide slot index with one pointer per thread, null in every thread until set.
// Returns -1 when the system has no slot left.
int ThreadLocal_Alloc();
bool ThreadLocal_Set(int index, void* value);

}  // namespace platform
