/*
 * Prints timestamped diagnostic lines, each call passing two cached environment flags: the first
 * decides whether anything is printed, the second whether a file is opened for it. The file handle
 * and the start time are set by the first line that needs them and shared by later calls.
 */
#include "network/rollback/RollbackLog.h"

#include "platform/ProcessStatus.h"
#include "runtime/threads/Timing.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

RollbackOnceFlag s_logEnabled("ggpo_log");
RollbackOnceFlag s_logToFile("ggpo_log_file");
std::FILE* s_logFile = nullptr;
bool s_startTaken = false;
int64_t s_startMilliseconds = 0;

}  // namespace

bool Rollback_ConfigFlag(const char* name) {
    const char* found = std::getenv(name);
    if (!found) return false;
    // The value is taken as at most 1023 characters.
    char value[1024];
    std::snprintf(value, sizeof value, "%s", found);
    if (strcasecmp(value, "true") == 0) return true;
    return std::strtol(value, nullptr, 10) != 0;
}

bool RollbackOnceFlag::Get() {
    if (state_ < 0) state_ = Rollback_ConfigFlag(name_) ? 1 : 0;
    return state_ == 1;
}

void Rollback_Log(const char* format, ...) {
    if (!s_logEnabled.Get()) return;
    if (s_logToFile.Get() && !s_logFile) {
        char name[64];
        std::snprintf(name, sizeof name, "log-%d.log", int(platform::ProcessStatus_Id()));
        // If the file cannot be opened the handle stays null, so this line goes to standard output
        // and the next call tries again.
        s_logFile = std::fopen(name, "w");
    }
    const int64_t now = Timing_Now() / 1000;
    if (!s_startTaken) {
        s_startMilliseconds = now;
        s_startTaken = true;
    }
    const int64_t elapsed = now - s_startMilliseconds;
    std::FILE* out = s_logFile ? s_logFile : stdout;
    // With 12045 milliseconds elapsed the prefix is "12.045 : ", the padding keeping the zero
    // after the point.
    std::fprintf(out, "%d.%03d : ", int(elapsed / 1000), int(elapsed % 1000));
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(out, format, arguments);
    va_end(arguments);
    std::fflush(out);
}
