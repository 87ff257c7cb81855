#pragma once

#include <string>
#include <vector>

// Starting other programs: directly from an argument vector, never through a shell, so that no
// argument is ever read as shell syntax.

namespace platform {

// Starts the program (a path, or a name looked up in PATH) with the arguments, the first being
// the name the program sees as its own, in the folder (this process's own when empty), with this
// process's environment and none of its open files. Answers 0 and the process id, or the error
// number of the failure (a missing program or folder among them).
int ProcessSpawn_Start(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
                       int* process);

// Whether the started process has ended, without waiting; an ended process is collected.
bool ProcessSpawn_HasEnded(int process);

}  // namespace platform
