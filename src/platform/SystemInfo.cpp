#include "platform/SystemInfo.h"

#include <unistd.h>

namespace platform {

int SystemInfo_ProcessorCount() {
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    if (count < 1) return 1;
    return count > 4096 ? 4096 : int(count);
}

}  // namespace platform
