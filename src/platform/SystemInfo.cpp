/*
 * Answers questions about the machine and the user's environment from system calls, environment
 * variables and small files. Each query stands alone and keeps no state between calls. Failure
 * comes back as an ordinary value: one processor, empty codes, -1, no connection or the unknown
 * identifier.
 */
#include "platform/SystemInfo.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace platform {

namespace {

// An identifier file is one short line; reading stops long before a file of another kind could
// claim much memory.
constexpr std::streamsize kMachineIdMax = 1024;

const char* LocaleName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return "";
}

// Digits at text, as a number no larger than the version scale needs; false when there are none.
bool ReadNumber(const char** text, double* number) {
    const char* start = *text;
    double value = 0;
    while (**text >= '0' && **text <= '9') {
        // Digits past the cap are still consumed but no longer added, so a long run cannot grow
        // the value beyond 655359.
        if (value < 65536) value = value * 10 + (**text - '0');
        ++*text;
    }
    *number = value;
    return *text != start;
}

}  // namespace

int SystemInfo_ProcessorCount() {
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    if (count < 1) return 1;
    return count > 4096 ? 4096 : int(count);
}

LocaleCodes SystemInfo_LocaleCodes() {
    const std::string name = LocaleName();
    const size_t end = name.find_first_of(".@");
    // Without a charset or modifier end is npos, and substr then keeps the whole name.
    const std::string tag = name.substr(0, end);
    const size_t split = tag.find('_');
    if (split == std::string::npos) return {tag, ""};
    return {tag.substr(0, split), tag.substr(split + 1)};
}

double SystemInfo_VersionNumber(const char* release) {
    double major = 0, minor = 0;
    // The order of these tests matters, as each ReadNumber moves release past its digits:
    // "6.1.0-18" yields 6, steps over the dot and yields 1, giving 393217.
    if (!release || !ReadNumber(&release, &major) || *release++ != '.' || !ReadNumber(&release, &minor)) return -1;
    return major * 65536 + minor;
}

double SystemInfo_Version() {
    utsname system;
    if (uname(&system) != 0) return -1;
    return SystemInfo_VersionNumber(system.release);
}

bool SystemInfo_HasNetworkConnection() {
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) return false;
    bool connected = false;
    for (const ifaddrs* entry = interfaces; entry && !connected; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        connected = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(interfaces);
    return connected;
}

std::string SystemInfo_MachineId(std::span<const char* const> files) {
    for (const char* path : files) {
        std::ifstream file(path);
        std::string line(size_t(kMachineIdMax), '\0');
        // getline also fails on a line longer than the buffer but leaves its start there, so only
        // a failure that read nothing skips the file.
        if (!file.getline(line.data(), kMachineIdMax) && file.gcount() == 0) continue;
        line.resize(std::strlen(line.c_str()));
        if (!line.empty()) return line;
    }
    return kMachineIdUnknown;
}

}  // namespace platform
