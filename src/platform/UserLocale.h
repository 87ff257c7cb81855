#pragma once

#include <cstdint>

// Case mapping of characters under the user's default locale, without touching the process locale
// (other threads format and parse numbers in the "C" locale). Where the user's locale is the plain
// "C" one, which classifies no letter beyond ASCII, or cannot be loaded, the mapping is that of
// "C.UTF-8": a desktop's default locale always maps the letters of every script.

namespace platform {

// The lower-case form of a character that the locale classifies as upper case; any other character
// as it is.
uint32_t UserLocale_ToLower(uint32_t codePoint);
// The upper-case form of a character that the locale classifies as lower case; any other character
// as it is.
uint32_t UserLocale_ToUpper(uint32_t codePoint);

}  // namespace platform
