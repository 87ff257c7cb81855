#pragma once

#include <cstdint>
#include <string>

// What the platform builtins ask the system about itself, and the work they hand to it: the
// screen's dots per inch, the back buffer's size, the user's language and region, the system's
// version, the connection state, the graphics adapter, the machine's identifier and opening a URL.
// Free functions over the platform layer and the display device; main thread.

// 96 when the screen does not tell.
float Display_GetDpiX();
float Display_GetDpiY();
double Display_GetBufferWidth();
double Display_GetBufferHeight();

// Two-letter codes in buffers of this module (at most 15 bytes), overwritten by the next call.
const char* OS_GetLanguage();
const char* OS_GetRegion();
// Major x 65536 + minor; -1 when it cannot be read.
double OS_GetVersion();
bool OS_IsInternetConnected();
// A new map of the graphics adapter's description, ids and memory sizes and the device, context
// and swap chain (as pointers); answers its index.
int32_t OS_GetInfoMap();
// The machine's identifier, or "NOT SUPPORTED".
std::string OS_GetMachineId();

// The URL as it is handed to the browser: '\' becomes '/', and a run of slashes shrinks to one,
// or to two right after a ':' (so "://" stays).
std::string OS_TidyUrlSlashes(const char* url);
// Opens the tidied URL in the desktop's browser: 0 when it was started, 1 (with a console line)
// when it could not be.
double OS_OpenURL(const char* url);
