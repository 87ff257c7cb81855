/*
 * Checks the date builtins by calling them by name with date values, which are doubles counting
 * days, the fraction being the time of day. Most tests build a value with Create, pass it to
 * another builtin and compare the answer with a number or with a second built value. Two pieces of
 * process-wide state decide how a value splits into fields: the TZ variable and the switch between
 * local time and UTC. The fixture pins the first and resets the second, so a test that changes
 * either does not affect the next.
 */
#include "functions/Date.h"
#include "functions/DateBuiltins.h"

#include "ValueCalls.h"

#include <gtest/gtest.h>

#include <langinfo.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

namespace {

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnvironment {
public:
    // The value is set and tzset is called at once, because the C library goes on using the zone
    // it has read until it is told to look at TZ again.
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        // Copied before setenv runs, since the pointer from getenv may no longer be good once the
        // environment changes.
        if (old) saved_ = old;
        // Kept apart from the text, because a variable that is set but empty and one that is not
        // set would both leave an empty string.
        hadValue_ = old != nullptr;
        setenv(name, value, 1);
        tzset();
    }
    // Objects for the same variable must end in the reverse order of their creation, as nested
    // scopes do; otherwise an older value would overwrite the restored one.
    ~ScopedEnvironment() {
        if (hadValue_)
            setenv(name_, saved_.c_str(), 1);
        else
            unsetenv(name_);
        tzset();
    }
    // A copy would restore the variable a second time, at the end of its own life.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Borrowed, not copied: the text has to outlive the object. The callers here pass literals.
    const char* name_;
    std::string saved_;
    bool hadValue_ = false;
};

// The date builtins in local time, the local zone being UTC unless a test names another.
class DateBuiltins : public ValueCalls {
protected:
    void SetUp() override {
        ValueCalls::SetUp();
        Function_Date_Init();
    }
    // The switch to UTC outlives a test, so it is put back to local time for the next one.
    void TearDown() override {
        Date_SetUtc(false);
        ValueCalls::TearDown();
    }

    // Fields are passed on unchecked, so a test can ask for month 13 or day 0. Left-out time
    // fields mean midnight.
    double Create(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
        return Number("date_create_datetime", {RealValue(year), RealValue(month), RealValue(day), RealValue(hour),
                                               RealValue(minute), RealValue(second)});
    }
    // Shorthand for a builtin that takes one date value, or two in the overload below, and returns
    // a number.
    double Of(const char* name, double dateTime) { return Number(name, {RealValue(dateTime)}); }
    double Of(const char* name, double first, double second) { return Number(name, {RealValue(first), RealValue(second)}); }

    // As a member it is set while the fixture is constructed, before SetUp runs, and restored
    // after TearDown.
    ScopedEnvironment zone_{"TZ", "UTC"};
};

TEST_F(DateBuiltins, EveryNameIsRegisteredOnceWithItsCount) {
    const Registration expected[] = {
        {"date_current_datetime", 0}, {"date_create_datetime", 6},    {"date_valid_datetime", 6},
        {"date_inc_year", 2},         {"date_inc_month", 2},          {"date_inc_week", 2},
        {"date_inc_day", 2},          {"date_inc_hour", 2},           {"date_inc_minute", 2},
        {"date_inc_second", 2},       {"date_get_year", 1},           {"date_get_month", 1},
        {"date_get_day", 1},          {"date_get_weekday", 1},        {"date_get_hour", 1},
        {"date_get_minute", 1},       {"date_get_second", 1},         {"date_get_week", 1},
        {"date_get_day_of_year", 1},  {"date_get_hour_of_year", 1},   {"date_get_minute_of_year", 1},
        {"date_get_second_of_year", 1}, {"date_year_span", 2},        {"date_month_span", 2},
        {"date_week_span", 2},        {"date_day_span", 2},           {"date_hour_span", 2},
        {"date_minute_span", 2},      {"date_second_span", 2},        {"date_compare_datetime", 2},
        {"date_compare_date", 2},     {"date_compare_time", 2},       {"date_date_of", 1},
        {"date_time_of", 1},          {"date_datetime_string", 1},    {"date_date_string", 1},
        {"date_time_string", 1},      {"date_days_in_month", 1},      {"date_days_in_year", 1},
        {"date_leap_year", 1},        {"date_is_today", 1},           {"date_set_timezone", 1},
        {"date_get_timezone", 0},
    };
    // Guards the table itself, so that a row lost from it is noticed.
    EXPECT_EQ(std::size(expected), 43u);
    ExpectRegisteredOnceInOrder(expected);
}

// A day has 86400 seconds, so 1/172800 of a day is half a second. It is about 0.0000058, too small
// to show in the two decimals of the text. The day of the year counts from 1, the hour of the year
// from 0.
TEST_F(DateBuiltins, TheEpochIsHalfASecondPastDay25569) {
    const double epoch = Create(1970, 1, 1);
    EXPECT_EQ(epoch, 25569.0 + 1.0 / 172800.0);
    EXPECT_NE(epoch, 25569.0) << "the half second keeps the way back on the same second";
    EXPECT_EQ(Text("string", {RealValue(epoch)}), "25569.00");
    EXPECT_EQ(Of("date_get_day_of_year", epoch), 1);
    EXPECT_EQ(Of("date_get_hour_of_year", epoch), 0);
    EXPECT_EQ(Of("date_get_second", epoch), 0);
}

// Validity is strict where creation is lenient: month 13 and day 0 are refused here, while
// date_create_datetime carries them into the neighbouring year or month. The moment before 1970 is
// refused although it is a real date.
TEST_F(DateBuiltins, ValidDateTimeChecksEveryField) {
    const struct {
        const char* what;
        int year, month, day, hour, minute, second;
        double valid;
    } cases[] = {
        {"29 February of a leap year", 2024, 2, 29, 0, 0, 0, 1},
        {"29 February of a common year", 2023, 2, 29, 0, 0, 0, 0},
        {"29 February 2000, divisible by 400", 2000, 2, 29, 0, 0, 0, 1},
        {"29 February 2100, divisible by 100", 2100, 2, 29, 0, 0, 0, 0},
        {"the last second before 1970", 1969, 12, 31, 23, 59, 59, 0},
        {"hour 24", 2000, 1, 1, 24, 0, 0, 0},
        {"month 13", 2000, 13, 1, 0, 0, 0, 0},
        {"day 0", 2000, 1, 0, 0, 0, 0, 0},
        {"second 60", 2000, 1, 1, 0, 0, 60, 0},
        {"a negative year", -5, 1, 1, 0, 0, 0, 0},
        {"the last second of a year", 2023, 12, 31, 23, 59, 59, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Number("date_valid_datetime", {RealValue(c.year), RealValue(c.month), RealValue(c.day), RealValue(c.hour),
                                                 RealValue(c.minute), RealValue(c.second)}),
                  c.valid)
            << c.what;
    }
}

TEST_F(DateBuiltins, FieldsOfADateTimeAndTheValuesOfFailedSplits) {
    // Thursday 29 February 2024, 13:45:30: the 60th day of its year.
    const double dateTime = Create(2024, 2, 29, 13, 45, 30);
    // Values that cannot be split into fields: one day before the first valid moment, not a
    // number, and magnitudes far beyond any calendar.
    const double noInstants[] = {Create(1970, 1, 1) - 1, std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300};
    // On day 60 there are 59 whole days behind, so the hour of the year is 59 * 24 + 13 = 1429,
    // the minute 1429 * 60 + 45 = 85785 and the second 85785 * 60 + 30 = 5147130. Week 8 is 60 / 7
    // rounded down. The failure value differs by builtin: -1 for most fields, 0 for the counts
    // within a year, and 365 for the days in a year. The date part is midnight of that day; the
    // time part is the same time on 1 January 1970.
    const struct {
        const char* name;
        double value;
        double failed;
    } cases[] = {
        {"date_get_year", 2024, -1},
        {"date_get_month", 2, -1},
        {"date_get_day", 29, -1},
        {"date_get_weekday", 4, -1},
        {"date_get_hour", 13, -1},
        {"date_get_minute", 45, -1},
        {"date_get_second", 30, -1},
        {"date_get_week", 8, -1},
        {"date_get_day_of_year", 60, 0},
        {"date_get_hour_of_year", 59 * 24 + 13, 0},
        {"date_get_minute_of_year", (59 * 24 + 13) * 60 + 45, 0},
        {"date_get_second_of_year", ((59 * 24 + 13) * 60 + 45) * 60 + 30, 0},
        {"date_days_in_month", 29, 0},
        {"date_days_in_year", 366, 365},
        {"date_leap_year", 1, 0},
        {"date_is_today", 0, 0},
        {"date_date_of", Create(2024, 2, 29), -1},
        {"date_time_of", Create(1970, 1, 1, 13, 45, 30), -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Of(c.name, dateTime), c.value) << c.name;
        for (double noInstant : noInstants) EXPECT_EQ(Of(c.name, noInstant), c.failed) << c.name << " of " << noInstant;
    }
    EXPECT_EQ(Of("date_days_in_month", Create(2000, 2, 10)), 29);
    // 1900 + 123 is 2023, a common year, against the leap year 2000 in the line above.
    EXPECT_EQ(Of("date_days_in_month", Create(1900 + 123, 2, 10)), 28);
    EXPECT_EQ(Of("date_is_today", Number("date_current_datetime", {})), 1);
}

// The week is the day of the year divided by 7, rounded down: day 6 gives 0, day 7 gives 1 and day
// 365 gives 52. The weekday plays no part.
TEST_F(DateBuiltins, WeeksStartOnTheSeventhDayOfTheYear) {
    EXPECT_EQ(Of("date_get_week", Create(2023, 1, 6, 23, 59, 59)), 0);
    EXPECT_EQ(Of("date_get_week", Create(2023, 1, 7)), 1);
    EXPECT_EQ(Of("date_get_week", Create(2023, 12, 31)), 52);
}

// A day that the target month lacks runs over into the next month and is not cut back. 31 January
// plus a month is 31 February: three days past the end of a 28-day month, so 3 March, and two past
// a 29-day one, so 2 March. The last three rows have no valid result and give -1, whether the
// start, the result or the year itself is out of range.
TEST_F(DateBuiltins, IncreasesCarryIntoTheLargerFields) {
    const struct {
        const char* what;
        const char* name;
        double from;
        double amount;
        double expected;
    } cases[] = {
        {"31 January plus a month", "date_inc_month", Create(2023, 1, 31), 1, Create(2023, 3, 3)},
        {"31 January plus a month in a leap year", "date_inc_month", Create(2024, 1, 31), 1, Create(2024, 3, 2)},
        {"29 February plus a year", "date_inc_year", Create(2024, 2, 29), 1, Create(2025, 3, 1)},
        {"a week back across a month", "date_inc_week", Create(2024, 3, 3), -1, Create(2024, 2, 25)},
        {"a day across a year", "date_inc_day", Create(2023, 12, 31, 12), 1, Create(2024, 1, 1, 12)},
        {"25 hours", "date_inc_hour", Create(2024, 1, 1), 25, Create(2024, 1, 2, 1)},
        {"90 minutes", "date_inc_minute", Create(2024, 1, 1), 90, Create(2024, 1, 1, 1, 30)},
        {"a second back across midnight", "date_inc_second", Create(2024, 1, 1), -1, Create(2023, 12, 31, 23, 59, 59)},
        {"back before 1970", "date_inc_day", Create(1970, 1, 1), -1, -1},
        {"a year beyond the calendar field", "date_inc_year", Create(2024, 1, 1), 2147483647.0, -1},
        {"from before 1970", "date_inc_day", 1000, 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Number(c.name, {RealValue(c.from), RealValue(c.amount)}), c.expected) << c.what;
}

// Day 0 of March is the day before 1 March. A date before 1970 gives 0 along with a report, while
// the increasing builtins answer -1 for such a result. The capture opens after the valid dates and
// holds just that one report.
TEST_F(DateBuiltins, CreateNormalisesFieldsAndReportsDatesBefore1970) {
    EXPECT_EQ(Create(2023, 13, 1), Create(2024, 1, 1));
    EXPECT_EQ(Create(2024, 3, 0), Create(2024, 2, 29));
    ReportCapture capture;
    EXPECT_EQ(Create(1969, 12, 31, 23, 59, 59), 0);
    ExpectOnlyReport(capture, "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
}

// Months and years have fixed average lengths here: 365.25 days to a year, and a twelfth of that,
// 30.4375, to a month. Calendar months do not matter. Half a day is 12 hours, 720 minutes or 43200
// seconds, and the order of the two dates makes no difference.
TEST_F(DateBuiltins, SpansAreDistancesInTheirUnits) {
    const double a = Create(2024, 5, 1);
    EXPECT_EQ(Of("date_month_span", a, a + 30.4375), 1);
    EXPECT_EQ(Of("date_month_span", a + 30.4375, a), 1) << "never negative";
    EXPECT_EQ(Of("date_year_span", a, a + 365.25), 1);
    EXPECT_EQ(Of("date_week_span", a, a - 14), 2);
    EXPECT_EQ(Of("date_day_span", a, a - 3), 3);
    EXPECT_EQ(Of("date_hour_span", a, a + 0.5), 12);
    EXPECT_EQ(Of("date_minute_span", a, a + 0.5), 720);
    EXPECT_EQ(Of("date_second_span", a, a + 0.5), 43200);
}

// The answer is -1, 0 or 1, as the first value lies before, level with or after the second.
// Comparing dates ignores the time, and comparing times ignores the date, so 8 o'clock on the next
// day is still earlier than 20 o'clock. A value that cannot be split, such as 1000, makes both
// partial comparisons answer 0, so 0 does not prove equality.
TEST_F(DateBuiltins, ComparisonsOfWholeValuesDatesAndTimes) {
    const double morning = Create(2024, 5, 1, 8);
    const double evening = Create(2024, 5, 1, 20);
    const double nextMorning = Create(2024, 5, 2, 8);
    const double before1970 = 1000;
    const struct {
        const char* name;
        double first, second;
        double expected;
    } cases[] = {
        {"date_compare_datetime", morning, Create(2024, 5, 1, 8), 0},
        {"date_compare_datetime", morning, morning + 1e-6 / 86400, -1},
        {"date_compare_datetime", evening, morning, 1},
        {"date_compare_date", morning, evening, 0},
        {"date_compare_date", nextMorning, evening, 1},
        {"date_compare_date", morning, before1970, 0},
        {"date_compare_time", morning, nextMorning, 0},
        {"date_compare_time", nextMorning, evening, -1},
        {"date_compare_time", before1970, evening, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Of(c.name, c.first, c.second), c.expected) << c.name << " " << c.first << " " << c.second;
}

// One instant is read in a zone five hours east and then in UTC: 12 o'clock there is 7 o'clock in
// UTC.
TEST_F(DateBuiltins, TheZoneSettingDecidesHowInstantsSplit) {
    // In a TZ text of this form the offset is what must be added to local time to reach UTC, so
    // the minus sign means east. It hides the fixture's UTC until the test ends.
    ScopedEnvironment fiveHoursEast("TZ", "XXX-5");
    const double noonLocal = Create(2024, 6, 1, 12);
    EXPECT_EQ(Of("date_get_hour", noonLocal), 12);
    EXPECT_EQ(Number("date_get_timezone", {}), 0);
    CallWith("date_set_timezone", {RealValue(5)});
    EXPECT_EQ(Number("date_get_timezone", {}), 1) << "any zone but 0 is UTC";
    EXPECT_EQ(Of("date_get_hour", noonLocal), 7) << "the same instant, split in UTC";
    EXPECT_EQ(Create(2024, 6, 1, 7), noonLocal) << "built in UTC too";

    // Now, split in UTC, whichever hour the clock passed between the two readings.
    std::tm before{}, after{};
    std::time_t clock = std::time(nullptr);
    gmtime_r(&clock, &before);
    // Both readings fall between the two clock reads. If the hour changes from 13 to 14 in
    // between, either is accepted.
    const int splitHour = Date_GetCurrentTm().tm_hour;
    const double builtinHour = Of("date_get_hour", Number("date_current_datetime", {}));
    clock = std::time(nullptr);
    gmtime_r(&clock, &after);
    EXPECT_TRUE(splitHour == before.tm_hour || splitHour == after.tm_hour) << splitHour;
    EXPECT_TRUE(builtinHour == before.tm_hour || builtinHour == after.tm_hour) << builtinHour;

    CallWith("date_set_timezone", {RealValue(0)});
    EXPECT_EQ(Number("date_get_timezone", {}), 0);
}

// Expects the plain formats of the C locale, in which a one-digit day is padded to two columns,
// hence the double space in the first text.
TEST_F(DateBuiltins, TextsFollowTheUserLocaleWithoutSwitchingTheProcessLocale) {
    ScopedEnvironment userLocale("LC_ALL", "C.UTF-8");
    const double epoch = Create(1970, 1, 1);
    EXPECT_EQ(Text("date_datetime_string", {RealValue(epoch)}), "Thu Jan  1 00:00:00 1970");
    EXPECT_EQ(Text("date_date_string", {RealValue(epoch)}), "01/01/70");
    EXPECT_EQ(Text("date_time_string", {RealValue(Create(2024, 6, 1, 13, 5, 9))}), "13:05:09");
    for (const char* name : {"date_datetime_string", "date_date_string", "date_time_string"})
        EXPECT_EQ(Text(name, {RealValue(epoch - 1)}), "invalid time") << name;
    // A switch to the user's locale would have left its character set behind.
    EXPECT_STREQ(nl_langinfo(CODESET), "ANSI_X3.4-1968");
}

}  // namespace
