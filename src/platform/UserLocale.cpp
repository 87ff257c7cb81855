#include "platform/UserLocale.h"

#include <langinfo.h>
#include <locale.h>
#include <string.h>
#include <wctype.h>

namespace platform {

namespace {

// The character set of the "C" and "POSIX" locales.
constexpr char kAsciiCodeset[] = "ANSI_X3.4-1968";

locale_t MakeCaseLocale() {
    locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (user && strcmp(nl_langinfo_l(CODESET, user), kAsciiCodeset) != 0) return user;
    if (user) freelocale(user);
    return newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
}

// Made once and never freed; the wide-character queries only read it, so any thread may share it.
locale_t CaseLocale() {
    static const locale_t locale = MakeCaseLocale();
    return locale;
}

}  // namespace

uint32_t UserLocale_ToLower(uint32_t codePoint) {
    const locale_t locale = CaseLocale();
    const auto c = static_cast<wint_t>(codePoint);
    if (!locale || !iswupper_l(c, locale)) return codePoint;
    return static_cast<uint32_t>(towlower_l(c, locale));
}

uint32_t UserLocale_ToUpper(uint32_t codePoint) {
    const locale_t locale = CaseLocale();
    const auto c = static_cast<wint_t>(codePoint);
    if (!locale || !iswlower_l(c, locale)) return codePoint;
    return static_cast<uint32_t>(towupper_l(c, locale));
}

}  // namespace platform
