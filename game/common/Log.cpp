/*
 * Formats a line into a 1024-byte buffer, so longer text is cut to 1023 characters before output.
 */
#include "common/Log.h"

#include "runtime/diagnostics/Console.h"

#include <cstdarg>
#include <cstdio>

namespace game {

void Log(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_DebugConsole->Output("%s\n", line);
}

}  // namespace game
