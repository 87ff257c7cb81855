#include "platform/displaydevice/FrameDump.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include <unistd.h>

namespace platform {

namespace {

// RUNNER_DUMP_FRAME: the variable names one present of the run, so it is read once, at the first
// present or the first question about it.
struct Request {
    uint64_t present = 0;  // 0: nothing to dump
    std::string path;
    std::string problem;

    Request() {
        const char* value = std::getenv("RUNNER_DUMP_FRAME");
        if (!value) return;
        char* end = nullptr;
        const bool digits = *value >= '0' && *value <= '9';
        const unsigned long long n = digits ? std::strtoull(value, &end, 10) : 0;
        if (!digits || *end != ':') {
            problem = "is not <n>:<file.png>";
        } else if (n == 0) {
            problem = "counts presents from 1";
        } else if (end[1] == '\0') {
            problem = "names no file after the ':'";
        } else {
            path = end + 1;
            const size_t slash = path.rfind('/');
            const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
            if (access(folder.c_str(), W_OK | X_OK) != 0) problem = "names a folder that does not exist or cannot be written: " + folder;
        }
        if (problem.empty()) {
            present = n;
        } else {
            problem = "RUNNER_DUMP_FRAME=" + std::string(value) + " " + problem + "; no frame is dumped";
        }
    }
};

// The request and the presents counted since the process started (or the last restart).
struct FrameDumpState {
    std::optional<Request> request;
    uint64_t presents = 0;

    const Request& Get() {
        if (!request) request.emplace();
        return *request;
    }
};
FrameDumpState s_dump;

}  // namespace

const char* FrameDump_PathForNextPresent() {
    const Request& request = s_dump.Get();
    return ++s_dump.presents == request.present && request.present != 0 ? request.path.c_str() : nullptr;
}

void FrameDump_Restart() { s_dump = FrameDumpState(); }

const std::string& FrameDump_RequestProblem() { return s_dump.Get().problem; }

}  // namespace platform
