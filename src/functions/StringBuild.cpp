/*
 * Builds new strings from zero-terminated UTF-8 text and plain values, keeping no state between
 * calls. The scanning functions walk a pointer to the terminator and append whole characters or
 * untouched stretches to a result. Letter and digit filtering share one template that takes the
 * test as a template argument, and the two case changes share another that takes the mapping.
 * Placeholder formatting leaves the recognition of "{i}" to a helper and itself copies the text
 * between.
 */
#include "functions/StringBuild.h"

#include "platform/UserLocale.h"
#include "runtime/values/UTF8.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// The character at p and the position after it, never past the terminator.
std::string_view CharAt(const char* p) { return {p, static_cast<size_t>(UTF8_SkipChars(p, 1) - p)}; }

// The index that a placeholder starting at p ("{" digits "}") names, and its length; false when p
// starts none or the index is not below count.
bool ReadPlaceholder(const char* p, size_t count, size_t* index, size_t* length) {
    // p[1] is read only when p[0] is '{', so the look ahead never passes the terminator.
    if (p[0] != '{' || p[1] < '0' || p[1] > '9') return false;
    const char* digits = p + 1;
    const char* end = digits;
    while (*end >= '0' && *end <= '9') ++end;
    // "{0}" names value 0; "{01}" names nothing.
    if (*end != '}' || (digits[0] == '0' && end - digits > 1)) return false;
    size_t value = 0;
    // An index too large for size_t makes from_chars report an error, so such a placeholder stays
    // in the text as written.
    const std::from_chars_result read = std::from_chars(digits, end, value);
    if (read.ec != std::errc() || value >= count) return false;
    *index = value;
    *length = static_cast<size_t>(end + 1 - p);
    return true;
}

// Keep sees the first byte alone, but the character is kept or dropped whole. The first byte of a
// multi-byte character lies above the ASCII ranges, so Filter<IsLetter> turns "aé1" into "a".
template <bool (*Keep)(unsigned char)>
std::string Filter(const char* text) {
    std::string kept;
    for (const char* p = text; *p;) {
        const std::string_view c = CharAt(p);
        if (Keep(static_cast<unsigned char>(*p))) kept += c;
        p += c.size();
    }
    return kept;
}

// The "C" locale's classes, spelt out so that no locale is consulted.
bool IsLetter(unsigned char b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }
bool IsDigit(unsigned char b) { return b >= '0' && b <= '9'; }
bool IsLetterOrDigit(unsigned char b) { return IsLetter(b) || IsDigit(b); }

template <uint32_t (*Map)(uint32_t)>
std::string ChangeCase(const char* text) {
    std::string changed;
    for (const char* p = text; *p;) {
        // The decoding moves p on; the loop has no other step.
        auto codePoint = static_cast<uint32_t>(UTF8_DecodeChar(p));
        if (codePoint < 0x10000) codePoint = Map(codePoint);
        changed += String_FromCodePoint(codePoint);
    }
    return changed;
}

}  // namespace

std::string String_FormatPlaceholders(const char* format, std::span<const std::string> values) {
    std::string formatted;
    const char* copied = format;
    // `copied` marks the start of the text not yet taken over. With the single value "X",
    // "a{0}b{5}" gives "a", then "X", and the closing append adds "b{5}". Inserted values are not
    // scanned, so a "{0}" inside a value stays.
    for (const char* p = format; *p;) {
        size_t index = 0, length = 0;
        if (!ReadPlaceholder(p, values.size(), &index, &length)) {
            p = UTF8_SkipChars(p, 1);
            continue;
        }
        formatted.append(copied, p);
        formatted += values[index];
        p += length;
        copied = p;
    }
    formatted.append(copied);
    return formatted;
}

std::string String_FormatNumber(double value, int32_t total, int32_t decimals) {
    total = std::clamp(total, 0, kStringFormatFieldLimit);
    decimals = std::clamp(decimals, 0, kStringFormatFieldLimit);
    // For total 5 and decimals 2 the width is 8, so 3.14159 becomes "3.14" behind four spaces. The
    // clamps above keep this sum within int32_t.
    const int32_t width = decimals > 0 ? total + decimals + 1 : total;
    // The longest fixed-point text of a double: a sign, 309 digits, the point and the decimals.
    std::string digits(size_t(decimals) + 312, '\0');
    const std::to_chars_result written =
        std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed, decimals);
    digits.resize(static_cast<size_t>(written.ptr - digits.data()));
    // The width is a minimum: a longer number is never cut.
    if (digits.size() < size_t(width)) digits.insert(0, size_t(width) - digits.size(), ' ');
    return digits;
}

std::string String_FromCodePoint(uint32_t codePoint) {
    if (codePoint == 0) return {};
    char bytes[4];
    char* end = bytes;
    UTF8_EncodeChar(end, codePoint);
    return {bytes, end};
}

int32_t String_ByteAt(const char* text, int32_t position) {
    const size_t length = std::strlen(text);
    if (length == 0) return 0;
    // The subtraction is done in 64 bits because the lowest int32_t position would overflow. In
    // "abc", position 0 reads index 0 and position 9 reads index 2.
    const int64_t index = std::clamp<int64_t>(int64_t(position) - 1, 0, int64_t(length) - 1);
    return static_cast<unsigned char>(text[index]);
}

bool String_SetByteAt(std::string& text, int32_t position, uint8_t byte) {
    // Position 0 must be caught by the first test: it would pass the second, and the index below
    // would wrap round.
    if (position < 1 || size_t(position) > text.size()) return false;
    text[size_t(position) - 1] = static_cast<char>(byte);
    return true;
}

std::string String_HashToNewline(const char* text) {
    std::string changed;
    bool afterBackslash = false;
    for (const char* p = text; *p;) {
        const std::string_view c = CharAt(p);
        p += c.size();
        // The backslash is already in the result when its '#' arrives, so it is overwritten there.
        // "a\#b#c" becomes "a#b", a line break, then "c"; of two backslashes before a '#', one
        // stays.
        if (c == "#") {
            if (afterBackslash)
                changed.back() = '#';
            else
                changed += "\r\n";
            afterBackslash = false;
        } else {
            changed += c;
            afterBackslash = c == "\\";
        }
    }
    return changed;
}

std::string String_Lower(const char* text) { return ChangeCase<platform::UserLocale_ToLower>(text); }
std::string String_Upper(const char* text) { return ChangeCase<platform::UserLocale_ToUpper>(text); }

std::string String_Letters(const char* text) { return Filter<IsLetter>(text); }
std::string String_Digits(const char* text) { return Filter<IsDigit>(text); }
std::string String_LettersDigits(const char* text) { return Filter<IsLetterOrDigit>(text); }

std::string String_Join(std::string_view delimiter, std::span<const std::string> texts) {
    std::string joined;
    for (size_t i = 0; i < texts.size(); ++i) {
        // The delimiter depends on the index, not on what has been joined, so empty texts keep
        // their place: "a", "" and "b" with "," give "a,,b".
        if (i > 0) joined += delimiter;
        joined += texts[i];
    }
    return joined;
}
