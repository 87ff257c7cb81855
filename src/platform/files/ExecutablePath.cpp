#include "platform/files/ExecutablePath.h"

#include <climits>

#include <unistd.h>

namespace platform {

std::string ExecutablePath_Get() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    // A result that fills the buffer may have been cut.
    if (length <= 0 || length >= ssize_t(sizeof buffer)) return std::string();
    return std::string(buffer, size_t(length));
}

}  // namespace platform
