/*
 * Turns script texts into numbers and bools. Integer texts go through one 64-bit parse, which the
 * int32 form then clamps; real texts use the floating parse, and bools try a number before the two
 * words. The converting forms at the end wrap these parsers, adding the failure flag and the
 * optional error report.
 */
#include "runtime/values/StringParse.h"

#include "platform/CLocale.h"
#include "runtime/diagnostics/ErrorReport.h"

#include <cstring>

namespace {

// The second byte is read only after a '0', so an empty text is not overrun.
bool IsBinary(const char* text) { return text[0] == '0' && text[1] == 'b'; }

// "0b" and base 2, else base 10, through the C library's 64-bit parse (saturating).
bool ParseInteger(const char* text, int64_t* out) {
    if (!text) return false;
    const bool binary = IsBinary(text);
    const char* digits = binary ? text + 2 : text;
    char* end = nullptr;
    *out = platform::CLocale_StrToLL(digits, &end, binary ? 2 : 10);
    // An unmoved end means no digit was read, as with "0b" alone.
    return end != digits;
}

// ASCII only: the words compared here have no other letters, and no locale may change the answer.
bool EqualsNoCase(const char* text, const char* lowerWord) {
    // A shorter text stops here too, since its terminator differs from the word's letter.
    for (; *lowerWord; ++text, ++lowerWord) {
        const char c = (*text >= 'A' && *text <= 'Z') ? static_cast<char>(*text - 'A' + 'a') : *text;
        if (c != *lowerWord) return false;
    }
    return *text == '\0';
}

}  // namespace

bool String_ParseNumber(const char* text, double* out) {
    *out = 0.0;
    if (!text) return false;
    if (IsBinary(text)) {
        int64_t bits = 0;
        // A bad binary text fails outright: "0b2" does not fall back to a decimal 0.
        if (!ParseInteger(text, &bits)) return false;
        *out = static_cast<double>(bits);
        return true;
    }
    char* end = nullptr;
    *out = platform::CLocale_StrToD(text, &end);
    if (end != text) return true;
    // Reached only when no number starts the text; "ref 12" then gives 12.
    if (std::strncmp(text, "ref ", 4) != 0) return false;
    const char* rest = text + 4;
    *out = platform::CLocale_StrToD(rest, &end);
    return end != rest;
}

bool String_ParseBool(const char* text, bool* out) {
    double number = 0.0;
    // Numbers come first, so "0.5" is false and "0.6" true without comparing words.
    if (String_ParseNumber(text, &number)) {
        *out = number > 0.5;
        return true;
    }
    if (!text) return false;
    if (EqualsNoCase(text, "true")) {
        *out = true;
        return true;
    }
    if (EqualsNoCase(text, "false")) {
        *out = false;
        return true;
    }
    return false;
}

bool String_ParseInt32(const char* text, int32_t* out) {
    int64_t wide = 0;
    if (!ParseInteger(text, &wide)) return false;
    // The 32-bit parse saturates; the 64-bit one has already saturated beyond its own range.
    *out = wide > INT32_MAX ? INT32_MAX : wide < INT32_MIN ? INT32_MIN : static_cast<int32_t>(wide);
    return true;
}

bool String_ParseInt64(const char* text, int64_t* out) { return ParseInteger(text, out); }

// Only a failure writes the flag, so the caller clears it beforehand; the result is then false.
bool String_ToBool(const char* text, bool report, bool* failed) {
    bool truth = false;
    if (String_ParseBool(text, &truth)) return truth;
    *failed = true;
    if (report) Error_Report("unable to convert string \"%s\" to bool", text ? text : "");
    return false;
}

double String_ToReal(const char* text, bool report, bool* failed) {
    double number = 0.0;
    if (String_ParseNumber(text, &number)) return number;
    *failed = true;
    if (report) Error_Report("unable to convert string \"%s\" to float", text ? text : "");
    return number;
}

int64_t String_ToInt64(const char* text, bool report, bool* failed) {
    int64_t number = 0;
    if (String_ParseInt64(text, &number)) return number;
    *failed = true;
    if (report) Error_Report("unable to convert string \"%s\" to int64", text ? text : "");
    return number;
}

bool String_IsHexDigit(char c, int n) {
    // Clamping keeps the index within the 16 digits for any n.
    const int count = n < 0 ? 0 : n > 16 ? 16 : n;
    for (int i = 0; i < count; ++i)
        if (c == "0123456789abcdef"[i] || c == "0123456789ABCDEF"[i]) return true;
    return false;
}
