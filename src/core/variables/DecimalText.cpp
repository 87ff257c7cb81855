/*
 * Parses in at least 64 bits, then clamps: 3000000000 gives 2147483647.
 */
#include "core/variables/DecimalText.h"

#include <cstdlib>

int32_t DecimalText_ToInt32(const char* text) {
    if (!text) return 0;
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}
