#include "runtime/diagnostics/ProcessEnd.h"

#include "platform/ProcessExit.h"

#include <cstdio>

void Runner_ExitProcess(int code) {
    // The consoles write through the C streams; their log files are closed after every line.
    std::fflush(nullptr);
    platform::ProcessExit_Now(code);
}
