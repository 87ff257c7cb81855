#include "platform/displaydevice/FrameDump.h"

#include <cstdlib>
#include <string>

namespace platform {

const char* FrameDump_PathForPresent(uint64_t present) {
    // Read once: the variable names one present of the whole run.
    static const struct Request {
        uint64_t present = 0;
        std::string path;
        Request() {
            const char* value = std::getenv("RUNNER_DUMP_FRAME");
            if (!value) return;
            char* end = nullptr;
            const unsigned long long n = std::strtoull(value, &end, 10);
            if (end == value || *end != ':' || end[1] == '\0' || n == 0) return;
            present = n;
            path = end + 1;
        }
    } request;
    return request.present == present ? request.path.c_str() : nullptr;
}

}  // namespace platform
