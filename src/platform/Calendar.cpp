#include "platform/Calendar.h"

#include <locale.h>
#include <time.h>

namespace platform {

namespace {

static_assert(sizeof(time_t) == 8, "instants after 2038 need a 64-bit time_t");

// The formatting buffer of the date builtins.
constexpr size_t kFormatBytes = 1024;

}  // namespace

int64_t Calendar_Now() { return int64_t(time(nullptr)); }

bool Calendar_Split(int64_t seconds, bool utc, std::tm* fields) {
    const time_t instant = time_t(seconds);
    return (utc ? gmtime_r(&instant, fields) : localtime_r(&instant, fields)) != nullptr;
}

bool Calendar_Build(std::tm* fields, bool utc, int64_t* seconds) {
    // -1 is both a valid instant and the failure value: the weekday, which a successful build
    // always fills in, tells the two apart.
    fields->tm_wday = -1;
    const time_t instant = utc ? timegm(fields) : mktime(fields);
    if (instant == time_t(-1) && fields->tm_wday == -1) return false;
    *seconds = int64_t(instant);
    return true;
}

std::string Calendar_Format(const std::tm& fields, const char* format) {
    locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (!locale) locale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    if (!locale) return std::string();
    char buffer[kFormatBytes];
    const size_t length = strftime_l(buffer, sizeof buffer, format, &fields, locale);
    freelocale(locale);
    return std::string(buffer, length);
}

}  // namespace platform
