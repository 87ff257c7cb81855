#pragma once

#include <cstdint>

// The C library's decimal integer conversion as the settings read numbers: optional white space
// and sign, then the leading digits; 0 when there are none. Values beyond 32 bits saturate at the
// int32 limits, as on a system whose long is 32 bits. Null reads as 0.
int32_t DecimalText_ToInt32(const char* text);
