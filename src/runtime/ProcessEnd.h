#pragma once

#include <cstdint>

// The exit code of the process: what the runner returns when it ends normally, and what an
// uncaught script exception ends it with.
extern int32_t Runner_ExitCode;

// Records the exit code and ends the process with it at once, once the consoles are flushed: no
// game event, destructor or exit handler runs.
[[noreturn]] void Runner_EndProcess(int32_t code);
