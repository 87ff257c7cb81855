/*
 * Gathers error lines in one fixed text until they are printed and emptied together.
 */
#include "audio/ogg/OggErrorLog.h"

#include "runtime/diagnostics/Console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void OggErrorLog::Add(Mutex* lock, const char* format, va_list arguments) {
    char line[256];
    // Formatting happens before locking, so the lock covers just the append.
    std::vsnprintf(line, sizeof line, format, arguments);
    MutexLock held(lock);
    const size_t used = std::strlen(text);
    // A full text leaves size 1, which adds nothing.
    std::snprintf(text + used, sizeof text - used, "%s", line);
    flag = true;
}

void OggErrorLog::Flush(Mutex* lock, int32_t index) {
    MutexLock held(lock);
    if (!flag) return;
    g_DebugConsole->Output("Error (thread index %d): ", index);
    g_DebugConsole->Output("%s", text);
    text[0] = '\0';
    flag = false;
}
