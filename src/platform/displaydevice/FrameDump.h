#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The file the present numbered `present` (from 1) dumps its back buffer to, from
// RUNNER_DUMP_FRAME=<n>:<file.png>; null for every other present or without the variable.
const char* FrameDump_PathForPresent(uint64_t present);

// One line on what is wrong with RUNNER_DUMP_FRAME (its form, its frame number, or the folder it
// writes into); empty when it is unset or sound. A faulty request dumps nothing.
const std::string& FrameDump_RequestProblem();

}  // namespace platform
