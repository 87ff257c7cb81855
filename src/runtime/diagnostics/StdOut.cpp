/*
 * Prints formatted text through the C library and flushes stdout before handing back the count.
 */
#include "runtime/diagnostics/StdOut.h"

#include <cstdarg>
#include <cstdio>

int StdOut_Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int written = std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
    return written;
}
