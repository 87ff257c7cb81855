#pragma once

// Starts another program, or another copy of the runner (game_change).

// Starts the program with the arguments, a command-line text split into tokens as the runner's
// own is (double quotes group, and are dropped). An empty program is the runner's own executable,
// started in the current folder with the working-directory text appended as it is, no separator
// added; otherwise the working directory, when not empty, is the child's folder. Null texts
// count as empty. With wait, returns once the child has ended, handling window messages every
// 50 ms meanwhile. False, with a line on the runner console, when the child cannot be started.
bool Platform_StartProcess(const char* program, const char* arguments, const char* workingDirectory, bool wait);
