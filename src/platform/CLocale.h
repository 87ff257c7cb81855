#pragma once

// The C library's number parses under the "C" locale, whatever locale the process runs in, so that
// script texts read the same on every machine. Each behaves as its C library namesake.

namespace platform {

double CLocale_StrToD(const char* text, char** end);
long long CLocale_StrToLL(const char* text, char** end, int base);
unsigned long long CLocale_StrToULL(const char* text, char** end, int base);

}  // namespace platform
