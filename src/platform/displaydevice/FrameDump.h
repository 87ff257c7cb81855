#pragma once

#include <cstdint>

namespace platform {

// The file the present numbered `present` (from 1) dumps its back buffer to, from
// RUNNER_DUMP_FRAME=<n>:<file.png>; null for every other present or without the variable.
const char* FrameDump_PathForPresent(uint64_t present);

}  // namespace platform
