#include "platform/CLocale.h"

#include <locale.h>
#include <stdlib.h>

namespace platform {

namespace {

// Made once and never freed: every parse of the process shares it.
locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

}  // namespace

double CLocale_StrToD(const char* text, char** end) { return strtod_l(text, end, CLocale()); }

long long CLocale_StrToLL(const char* text, char** end, int base) { return strtoll_l(text, end, base, CLocale()); }

unsigned long long CLocale_StrToULL(const char* text, char** end, int base) {
    return strtoull_l(text, end, base, CLocale());
}

}  // namespace platform
