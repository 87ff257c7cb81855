// Placeholder until the console implementation lands: both consoles print to standard output.
#include "runtime/Console.h"

#include <cstdarg>
#include <cstdio>

namespace {
struct StdoutConsole final : tagIConsole {
    int Output(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        int n = std::vprintf(format, args);
        va_end(args);
        return n;
    }
};
StdoutConsole s_console;
}  // namespace

tagIConsole* g_DebugConsole = &s_console;
tagIConsole* g_ReleaseConsole = &s_console;
