/*
 * Looks only for a variable that is set and not empty, without connecting to a display.
 */
#include "platform/Display.h"

#include <cstdlib>

namespace platform {

namespace {
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}
}  // namespace

bool Display_IsAvailable() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"); }

}  // namespace platform
