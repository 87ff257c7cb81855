#pragma once

namespace platform {

// Logical processors available to the process; at least 1.
int SystemInfo_ProcessorCount();

}  // namespace platform
