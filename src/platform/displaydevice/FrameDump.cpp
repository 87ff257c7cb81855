#include "platform/displaydevice/FrameDump.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

// The present the variable names and the presents made so far: the variable names one present of
// the whole run, so it is read once, at the first present.
struct FrameDumpState {
    bool read = false;
    uint64_t present = 0;
    std::string path;
    uint64_t presents = 0;

    void Read() {
        read = true;
        const char* value = std::getenv("RUNNER_DUMP_FRAME");
        if (!value) return;
        char* end = nullptr;
        const unsigned long long n = std::strtoull(value, &end, 10);
        if (end == value || *end != ':' || end[1] == '\0' || n == 0) return;
        present = n;
        path = end + 1;
    }
};
FrameDumpState s_dump;

}  // namespace

const char* FrameDump_PathForNextPresent() {
    if (!s_dump.read) s_dump.Read();
    return ++s_dump.presents == s_dump.present ? s_dump.path.c_str() : nullptr;
}

void FrameDump_Restart() { s_dump = FrameDumpState(); }

}  // namespace platform
