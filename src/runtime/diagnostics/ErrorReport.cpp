/*
 * Formats an error into a stack buffer and passes it to Error_Show as an aborting one, or merely
 * records that it happened while reports are suppressed.
 */
#include "runtime/diagnostics/ErrorReport.h"

#include "runtime/diagnostics/Error.h"

#include <cstdarg>
#include <cstdio>

bool Error_Suppress = false;
bool Error_Happened = false;

namespace {
constexpr int kReportSize = 1024;
}

void Error_Report(const char* format, ...) {
    if (Error_Suppress) {
        Error_Happened = true;
        return;
    }
    char text[kReportSize];
    va_list args;
    va_start(args, format);
    // The size includes the terminating zero, so at most 1023 characters are kept.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Error_Show(text, true, false);
}

void Error_ReportText(const char* text) { Error_Report("%s", text); }
