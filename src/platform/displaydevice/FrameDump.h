#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The file the present being made dumps its back buffer to, from RUNNER_DUMP_FRAME=<n>:<file.png>
// (presents counted from 1 since the process started); null for every other present or without
// the variable. Each call counts one present.
const char* FrameDump_PathForNextPresent();

// Counts presents from the start again and reads the variable anew, for a test that sets it after
// other tests presented.
void FrameDump_Restart();

// One line on what is wrong with RUNNER_DUMP_FRAME (its form, its frame number, or the folder it
// writes into); empty when it is unset or sound. A faulty request dumps nothing.
const std::string& FrameDump_RequestProblem();

}  // namespace platform
