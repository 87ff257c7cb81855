#include "runtime/ProcessEnd.h"

#include "platform/ProcessExit.h"

#include <cstdio>

int32_t Runner_ExitCode = 0;

void Runner_EndProcess(int32_t code) {
    Runner_ExitCode = code;
    // The consoles write through the C streams; their log files are closed after every line.
    std::fflush(nullptr);
    platform::ProcessExit_Now(code);
}
