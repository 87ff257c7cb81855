/*
 * Formats a line on the stack and hands it to the debug console.
 */
#include "runtime/diagnostics/DebugPrintf.h"

#include "runtime/diagnostics/Console.h"

#include <cstdarg>
#include <cstdio>

void Console_DebugPrintf(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Passed as an argument, since percent signs in the finished text must not be formatted again.
    g_DebugConsole->Output("%s", text);
}
