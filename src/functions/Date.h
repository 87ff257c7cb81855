#pragma once

#include <cstdint>
#include <ctime>

// Date-times of scripts: reals counting days since 30 December 1899 00:00, the fraction being the
// time of day. A date-time names an instant (seconds since 1970 UTC); the time-zone setting only
// decides whether it is split into, and built from, calendar fields in local time or in UTC.
// Instants before 1970 are refused both ways, so that every date-time means the same on every
// system. Main thread only.

// The date-time of 1 January 1970 00:00.
inline constexpr double kDateUnixEpoch = 25569.0;

// Local time (false, the start value) or UTC (true).
void Date_SetUtc(bool utc);
bool Date_IsUtc();

// The date-time of the instant; the half second added makes the way back land on the same second.
double Date_FromSeconds(int64_t seconds);

// The calendar fields of the date-time under the time-zone setting; false for an instant before
// 1970, or a value that names no instant (not a number, or too far off).
bool Date_Split(double dateTime, std::tm* fields);

// The date-time of the fields under the time-zone setting, which normalises fields outside their
// ranges; false when the instant lies before 1970 or cannot be represented. Asks for automatic
// daylight saving.
bool Date_Build(std::tm fields, double* dateTime);

// The calendar fields of now under the time-zone setting (the current_* variables read it).
std::tm Date_GetCurrentTm();

// A year divisible by 4 and either by 400 or not by 100.
bool Date_IsLeapYear(int64_t year);
// Days of the month (1 to 12) in that year.
int32_t Date_DaysInMonth(int64_t year, int32_t month);
