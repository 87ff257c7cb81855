/*
 * Implements the date_* script functions as plain C++ functions, which TextBuiltin adapts to the
 * builtin signature. Many of them split the date-time into a std::tm, then read its fields or
 * change them and build it again. Spans and the full comparison work on the raw day counts and
 * need no calendar. The time-zone flag behind Date_SetUtc decides which fields a split gives, so
 * the field-based results depend on it. When a split fails, each function returns a fallback of
 * its own instead of reporting an error.
 */
#include "functions/DateBuiltins.h"

#include "functions/Date.h"
#include "functions/TextBuiltin.h"
#include "platform/Calendar.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/diagnostics/ErrorReport.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// An integer, so that the division in DayOfYear drops the time of day.
constexpr int32_t kSecondsPerDay = 86400;

// A calendar field after an addition; false when it leaves the C library's int.
bool SetField(int* field, int64_t value) {
    // The sum arrives in 64 bits and is tested before it is narrowed; narrowing first would hide
    // the overflow. On failure the field keeps its old value.
    if (value < INT_MIN || value > INT_MAX) return false;
    *field = int(value);
    return true;
}

double CurrentDateTime() { return Date_FromSeconds(platform::Calendar_Now()); }

double CreateDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
    std::tm fields{};
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // std::tm counts years from 1900 and months from 0, so March 2024 becomes tm_year 124 and
    // tm_mon 2. Earlier years are held at 1900. Fields beyond their range are carried by the
    // build: month 14 of 2023 becomes February 2024.
    const int64_t sinceYear1900 = int64_t(year) - 1900;
    double dateTime = 0;
    if (!SetField(&fields.tm_year, sinceYear1900 < 0 ? 0 : sinceYear1900) || !SetField(&fields.tm_mon, int64_t(month) - 1) ||
        !Date_Build(fields, &dateTime)) {
        Error_ReportText("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
        return 0;
    }
    return dateTime;
}

// The order of the tests matters: the month must be known to be 1 to 12 before Date_DaysInMonth
// uses it as an index. 29 February 2023 fails because that month has 28 days.
double ValidDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
    const bool valid = year >= 1970 && month >= 1 && month <= 12 && day >= 1 && day <= Date_DaysInMonth(year, month) &&
                       hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
    return valid ? 1 : 0;
}

// date_inc_*: the amount, times the unit in that field, added to the split date-time, which is then
// built again; the build carries any overflow into the larger fields.
template <int std::tm::*Field, int64_t Unit>
double Increase(double dateTime, int32_t amount) {
    std::tm fields;
    double increased = 0;
    // Unit is 64-bit, so the product cannot overflow with a 32-bit amount. Three weeks from 20
    // January make tm_mday 20 + 21 = 41, which the build turns into 10 February. One month from 31
    // January 2023 asks for 31 February and lands on 3 March.
    if (!Date_Split(dateTime, &fields) || !SetField(&(fields.*Field), int64_t(fields.*Field) + Unit * amount) ||
        !Date_Build(fields, &increased))
        return -1;
    return increased;
}

// date_get_*: one field of the split date-time, or -1.
template <int64_t (*Read)(const std::tm&)>
double Get(double dateTime) {
    std::tm fields;
    return Date_Split(dateTime, &fields) ? Read(fields) : -1;
}

// Widened before the addition, since tm_year may lie close to the limit of an int.
int64_t YearOf(const std::tm& fields) { return int64_t(fields.tm_year) + 1900; }
int64_t MonthOf(const std::tm& fields) { return fields.tm_mon + 1; }
int64_t DayOf(const std::tm& fields) { return fields.tm_mday; }
// Counts from Sunday as 0 to Saturday as 6, unlike the month and day, which count from 1.
int64_t WeekdayOf(const std::tm& fields) { return fields.tm_wday; }
int64_t HourOf(const std::tm& fields) { return fields.tm_hour; }
int64_t MinuteOf(const std::tm& fields) { return fields.tm_min; }
int64_t SecondOf(const std::tm& fields) { return fields.tm_sec; }

// Seconds from 1 January 00:00 of the year to day `day` (from 1) of the month, at that time of day.
int32_t SecondsOfYear(int64_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
    if (year < 0) return 0;
    // For 10 March 2024, 06:00: 9 days, plus 31 and 29 for the months before, make 69 days, or
    // 5961600 seconds; the hours add 21600. Even the last day of a leap year stays far inside an
    // int32.
    int32_t days = day - 1;
    for (int32_t m = 1; m < month; ++m) days += Date_DaysInMonth(year, m);
    return days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

// The day of year counts 1 January as day 1: it passes the day one on, and the whole days then
// count that day as well.
double DayOfYear(double dateTime) {
    std::tm t;
    if (!Date_Split(dateTime, &t)) return 0;
    // 1 January 18:00 is passed as day 2: 86400 + 64800 = 151200 seconds, and the integer division
    // gives day 1.
    return SecondsOfYear(YearOf(t), t.tm_mon + 1, t.tm_mday + 1, t.tm_hour, t.tm_min, t.tm_sec) / kSecondsPerDay;
}

double Week(double dateTime) {
    std::tm fields;
    // Splits once just to detect failure, because DayOfYear answers that with 0, which would look
    // like week 0. Days 1 to 6 give 0 and day 7 gives 1.
    return Date_Split(dateTime, &fields) ? std::floor(DayOfYear(dateTime) / 7.0) : -1;
}

template <int32_t Unit>
double TimeOfYear(double dateTime) {
    std::tm t;
    if (!Date_Split(dateTime, &t)) return 0;
    // Integer division, so only completed units count: 1 January 02:30 is 9000 seconds, which
    // gives 2 hours or 150 minutes.
    return SecondsOfYear(YearOf(t), t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec) / Unit;
}

// Spans are the distance between the two date-times in the unit: days divided into the longer
// units, multiplied into the shorter ones.
// The days per unit are a fraction, Days / Parts: every such length is exact in a double.
template <int32_t Days, int32_t Parts>
double SpanOf(double first, double second) {
    // A year is 1461 / 4 = 365.25 days and a month 487 / 16 = 30.4375, a twelfth of that.
    // Date-times 730.5 days apart are therefore 2 years or 24 months apart. The fraction is kept,
    // not rounded.
    return std::fabs(first - second) / (double(Days) / double(Parts));
}
template <int32_t UnitsPerDay>
double SpanIn(double first, double second) {
    return std::fabs(first - second) * double(UnitsPerDay);
}

int32_t Sign(double first, double second) {
    if (first == second) return 0;
    return first > second ? 1 : -1;
}

// Compares the raw numbers without a split, so it also orders date-times before 1970, and a
// difference of less than a second counts.
double CompareDateTime(double first, double second) { return Sign(first, second); }

// Either date-time before 1970 leaves nothing to compare: the two count as equal.
template <int64_t (*Key)(const std::tm&)>
double CompareFields(double first, double second) {
    std::tm a, b;
    if (!Date_Split(first, &a) || !Date_Split(second, &b)) return 0;
    return Sign(double(Key(a)), double(Key(b)));
}
int64_t DateKey(const std::tm& t) { return int64_t(t.tm_year) * 366 + t.tm_mon * 31 + t.tm_mday; }
// Seconds since midnight, so 01:02:03 gives 3723. The date plays no part: equal times on different
// days compare as equal.
int64_t TimeKey(const std::tm& t) { return int64_t(t.tm_hour) * 3600 + t.tm_min * 60 + t.tm_sec; }

double DateOf(double dateTime) {
    std::tm fields;
    double built = 0;
    if (!Date_Split(dateTime, &fields)) return -1;
    // Midnight is that of the time-zone setting, so in local time the result may still have a
    // fraction of a day. The half second of Date_FromSeconds is in it as well.
    fields.tm_hour = fields.tm_min = fields.tm_sec = 0;
    return Date_Build(fields, &built) ? built : -1;
}

double TimeOf(double dateTime) {
    std::tm fields;
    double built = 0;
    if (!Date_Split(dateTime, &fields)) return -1;
    // Moves the time of day onto 1 January 1970, a Thursday, hence weekday 4 and day of year 0. In
    // UTC, 18:00 gives 25569.75 plus the half second.
    fields.tm_year = 70;
    fields.tm_mon = 0;
    fields.tm_mday = 1;
    fields.tm_wday = 4;
    fields.tm_yday = 0;
    return Date_Build(fields, &built) ? built : -1;
}

template <const char* Format>
std::string DateText(double dateTime) {
    std::tm fields;
    if (!Date_Split(dateTime, &fields)) return "invalid time";
    return platform::Calendar_Format(fields, Format);
}
// Named arrays, because a string literal cannot be a template argument. The conversions are those
// of strftime for the locale's date with time, date alone and time alone.
constexpr char kDateTimeFormat[] = "%c";
constexpr char kDateFormat[] = "%x";
constexpr char kTimeFormat[] = "%X";

double DaysInMonth(double dateTime) {
    std::tm t;
    return Date_Split(dateTime, &t) ? Date_DaysInMonth(YearOf(t), t.tm_mon + 1) : 0;
}

double DaysInYear(double dateTime) {
    std::tm t;
    // The condition takes in both tests, so a date-time that cannot be split gives 365, the same
    // as an ordinary year.
    return Date_Split(dateTime, &t) && Date_IsLeapYear(YearOf(t)) ? 366 : 365;
}

double LeapYear(double dateTime) {
    std::tm t;
    return Date_Split(dateTime, &t) && Date_IsLeapYear(YearOf(t)) ? 1 : 0;
}

double IsToday(double dateTime) {
    std::tm t;
    if (!Date_Split(dateTime, &t)) return 0;
    const std::tm now = Date_GetCurrentTm();
    // Both sides are split under the same time-zone setting, so today begins at midnight of that
    // setting.
    return t.tm_year == now.tm_year && t.tm_mon == now.tm_mon && t.tm_yday == now.tm_yday ? 1 : 0;
}

void date_set_timezone(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Any non-zero number selects UTC, and GetTimezone then reads back 1. Date-times that scripts
    // already hold keep their value; only their later splitting and building changes.
    Date_SetUtc(Value_GetArgInt32(args, 0) != 0);
}

double GetTimezone() { return Date_IsUtc() ? 1 : 0; }

// The last number is the argument count and must match the wrapped function's parameters. A week
// is added as 7 units of tm_mday, since std::tm has no field for weeks.
const BuiltinFunctionRecord kBuiltins[] = {
    {"date_current_datetime", TextBuiltin<CurrentDateTime>, 0},
    {"date_create_datetime", TextBuiltin<CreateDateTime>, 6},
    {"date_valid_datetime", TextBuiltin<ValidDateTime>, 6},
    {"date_inc_year", TextBuiltin<Increase<&std::tm::tm_year, 1>>, 2},
    {"date_inc_month", TextBuiltin<Increase<&std::tm::tm_mon, 1>>, 2},
    {"date_inc_week", TextBuiltin<Increase<&std::tm::tm_mday, 7>>, 2},
    {"date_inc_day", TextBuiltin<Increase<&std::tm::tm_mday, 1>>, 2},
    {"date_inc_hour", TextBuiltin<Increase<&std::tm::tm_hour, 1>>, 2},
    {"date_inc_minute", TextBuiltin<Increase<&std::tm::tm_min, 1>>, 2},
    {"date_inc_second", TextBuiltin<Increase<&std::tm::tm_sec, 1>>, 2},
    {"date_get_year", TextBuiltin<Get<YearOf>>, 1},
    {"date_get_month", TextBuiltin<Get<MonthOf>>, 1},
    {"date_get_day", TextBuiltin<Get<DayOf>>, 1},
    {"date_get_weekday", TextBuiltin<Get<WeekdayOf>>, 1},
    {"date_get_hour", TextBuiltin<Get<HourOf>>, 1},
    {"date_get_minute", TextBuiltin<Get<MinuteOf>>, 1},
    {"date_get_second", TextBuiltin<Get<SecondOf>>, 1},
    {"date_get_week", TextBuiltin<Week>, 1},
    {"date_get_day_of_year", TextBuiltin<DayOfYear>, 1},
    {"date_get_hour_of_year", TextBuiltin<TimeOfYear<3600>>, 1},
    {"date_get_minute_of_year", TextBuiltin<TimeOfYear<60>>, 1},
    {"date_get_second_of_year", TextBuiltin<TimeOfYear<1>>, 1},
    {"date_year_span", TextBuiltin<SpanOf<1461, 4>>, 2},
    {"date_month_span", TextBuiltin<SpanOf<487, 16>>, 2},
    {"date_week_span", TextBuiltin<SpanOf<7, 1>>, 2},
    {"date_day_span", TextBuiltin<SpanIn<1>>, 2},
    {"date_hour_span", TextBuiltin<SpanIn<24>>, 2},
    {"date_minute_span", TextBuiltin<SpanIn<1440>>, 2},
    {"date_second_span", TextBuiltin<SpanIn<86400>>, 2},
    {"date_compare_datetime", TextBuiltin<CompareDateTime>, 2},
    {"date_compare_date", TextBuiltin<CompareFields<DateKey>>, 2},
    {"date_compare_time", TextBuiltin<CompareFields<TimeKey>>, 2},
    {"date_date_of", TextBuiltin<DateOf>, 1},
    {"date_time_of", TextBuiltin<TimeOf>, 1},
    {"date_datetime_string", TextBuiltin<DateText<kDateTimeFormat>>, 1},
    {"date_date_string", TextBuiltin<DateText<kDateFormat>>, 1},
    {"date_time_string", TextBuiltin<DateText<kTimeFormat>>, 1},
    {"date_days_in_month", TextBuiltin<DaysInMonth>, 1},
    {"date_days_in_year", TextBuiltin<DaysInYear>, 1},
    {"date_leap_year", TextBuiltin<LeapYear>, 1},
    {"date_is_today", TextBuiltin<IsToday>, 1},
    {"date_set_timezone", date_set_timezone, 1},
    {"date_get_timezone", TextBuiltin<GetTimezone>, 0},
};

}  // namespace

void Function_Date_Init() { Code_Function_AddAll(kBuiltins); }
