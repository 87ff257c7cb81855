/*
 * Turns runtime values and decimal or "0b" text into int32. Value_ToInt32 picks the rule by kind:
 * reals out of range give INT32_MIN, parsed strings saturate at either end, and 64-bit integers
 * keep only their low 32 bits.
 */
#include "runtime/Conversions.h"

#include "runtime/ErrorReport.h"
#include "runtime/Value.h"

#include <cstdlib>

namespace {
int32_t ClampToInt32(long value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t TruncateToInt32(double real) {
    // Compared in double: every int32 is exact there, and NaN fails both tests.
    if (!(real > -2147483649.0 && real < 2147483648.0)) return INT32_MIN;
    // The bounds above are exclusive, so -2147483648.9 still passes and truncates to -2147483648.
    return static_cast<int32_t>(real);
}
}  // namespace

bool String_ParseInt32(const char* text, int32_t* out) {
    const bool binary = text[0] == '0' && text[1] == 'b';
    const char* digits = binary ? text + 2 : text;
    char* end = nullptr;
    const long value = std::strtol(digits, &end, binary ? 2 : 10);
    // When strtol takes no digits, as for "abc", out stays untouched; "12px" gives 12.
    if (end == digits) return false;
    *out = ClampToInt32(value);
    // Text such as "3000000000" still counts as parsed and yields 2147483647.
    return true;
}

int32_t Value_ToInt32(const RValue* value) {
    switch (Value_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return TruncateToInt32(value->real);
    case VALUE_STRING: {
        // A string value without text gives 0 silently, whereas text that does not parse is
        // reported.
        if (!value->str || !value->str->text) return 0;
        int32_t number = 0;
        if (!String_ParseInt32(value->str->text, &number)) {
            Error_Report("unable to convert string \"%s\" to integer", value->str->text);
            return 0;
        }
        return number;
    }
    case VALUE_ARRAY:
        Error_Report("I32 argument is array");
        return 0;
    case VALUE_PTR:
    case VALUE_INT64:
        // The high half is dropped: 4294967297 becomes 1.
        return static_cast<int32_t>(value->v64);
    case VALUE_UNDEFINED:
        Error_Report("I32 argument is undefined");
        return 0;
    case VALUE_INT32:
    case VALUE_REF:
        return value->v32;
    case VALUE_UNSET:
        Error_Report("I32 argument is unset");
        return 0;
    default:
        Error_Report("I32 argument incorrect type %d", static_cast<int>(Value_Kind(value)));
        return 0;
    }
}
