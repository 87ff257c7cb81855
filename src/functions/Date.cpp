/*
 * Converts between date-times counted in days and calendar fields, by way of whole seconds since
 * 1970. The platform calendar works out the fields; each split and build hands it the shared s_utc
 * flag, so changing that flag changes the fields of the same date-time.
 */
#include "functions/Date.h"

#include "platform/Calendar.h"

#include <cmath>

namespace {

constexpr double kSecondsPerDay = 86400.0;
// Seconds of a date-time beyond this many are beyond any calendar and a 64-bit count.
constexpr double kSecondsLimit = 9.0e18;

bool s_utc = false;

}  // namespace

void Date_SetUtc(bool utc) { s_utc = utc; }

bool Date_IsUtc() { return s_utc; }

// For second 0 this gives 25569 plus half a second; Date_Split gets back about 0.5 and truncates
// it to 0, whatever the last bits of the double did.
double Date_FromSeconds(int64_t seconds) { return (double(seconds) + 0.5) / kSecondsPerDay + kDateUnixEpoch; }

bool Date_Split(double dateTime, std::tm* fields) {
    const double seconds = std::trunc((dateTime - kDateUnixEpoch) * kSecondsPerDay);
    // Stated as a negated range so that NaN, which fails both comparisons, is refused before the
    // cast to an integer.
    if (!(seconds >= 0 && seconds < kSecondsLimit)) return false;
    return platform::Calendar_Split(int64_t(seconds), s_utc, fields);
}

bool Date_Build(std::tm fields, double* dateTime) {
    fields.tm_isdst = -1;
    int64_t seconds = 0;
    if (!platform::Calendar_Build(&fields, s_utc, &seconds) || seconds < 0) return false;
    *dateTime = Date_FromSeconds(seconds);
    return true;
}

std::tm Date_GetCurrentTm() {
    std::tm fields{};
    platform::Calendar_Split(platform::Calendar_Now(), s_utc, &fields);
    return fields;
}

bool Date_IsLeapYear(int64_t year) { return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0); }

int32_t Date_DaysInMonth(int64_t year, int32_t month) {
    static constexpr int32_t kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && Date_IsLeapYear(year)) return 29;
    // The month is not checked here: outside 1 to 12 the index leaves the table.
    return kLengths[month - 1];
}
