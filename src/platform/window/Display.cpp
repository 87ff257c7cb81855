/*
 * Answers both display questions from environment variables alone, read anew at each call; an
 * empty value counts as unset.
 */
#include "platform/window/Display.h"

#include <cstdlib>

namespace platform {

namespace {
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}
}  // namespace

bool Display_IsAvailable() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"); }

bool Display_IsInteractive() { return Display_IsAvailable() && !IsSet("CI"); }

}  // namespace platform
