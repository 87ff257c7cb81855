#pragma once

#include <ctime>
#include <cstdint>
#include <string>

// The C library's calendar with 64-bit times: instants are seconds since 1 January 1970 UTC, split
// into and built from calendar fields either in the local time zone (the TZ setting) or in UTC.

namespace platform {

// The system clock's seconds since 1970.
int64_t Calendar_Now();

// The calendar fields of the instant; false when the C library cannot split it (a year beyond its
// range).
bool Calendar_Split(int64_t seconds, bool utc, std::tm* fields);

// The instant of the fields, which may lie outside their ranges (month 12 is January of the next
// year); the fields come back normalised, weekday and day of year filled in. Local time takes the
// daylight-saving flag as given (-1 asks the library to decide). False when the instant cannot be
// represented.
bool Calendar_Build(std::tm* fields, bool utc, int64_t* seconds);

// The fields formatted by strftime under the user's default time locale (LC_ALL, LC_TIME, LANG),
// made for this one call so that the process locale, which other threads format numbers in, is
// never switched; the "C" locale's forms when the user's cannot be loaded. At most 1023 bytes.
std::string Calendar_Format(const std::tm& fields, const char* format);

}  // namespace platform
