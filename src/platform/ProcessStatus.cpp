/*
 * Scans text files under /proc/self line by line for one keyed number at a time, with -1 standing
 * for a missing file, key or number.
 */
#include "platform/ProcessStatus.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace platform {

namespace {

// The number after the first line that starts with the key; -1 when there is none.
long long ReadField(const char* path, const char* key) {
    std::FILE* file = std::fopen(path, "r");
    if (!file) return -1;
    char line[256];
    long long value = -1;
    const size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, key, keyLength) != 0) continue;
        char* end = nullptr;
        value = std::strtoll(line + keyLength, &end, 10);
        // With no digits after the key strtoll returns 0 and leaves end at its start, so without
        // this test a malformed line would pass for a real 0.
        if (end == line + keyLength || value < 0) value = -1;
        break;
    }
    std::fclose(file);
    return value;
}

}  // namespace

int64_t ProcessStatus_PrivateBytes() {
    const long long clean = ReadField("/proc/self/smaps_rollup", "Private_Clean:");
    const long long dirty = ReadField("/proc/self/smaps_rollup", "Private_Dirty:");
    if (clean < 0 || dirty < 0) return -1;
    // The kernel gives both figures in kB: 300 clean and 200 dirty make 512000 bytes.
    return (int64_t(clean) + int64_t(dirty)) * 1024;
}

void ProcessStatus_BreakIntoDebugger() {
    if (ReadField("/proc/self/status", "TracerPid:") > 0) std::raise(SIGTRAP);
}

int32_t ProcessStatus_Id() {
    return int32_t(getpid());
}

}  // namespace platform
