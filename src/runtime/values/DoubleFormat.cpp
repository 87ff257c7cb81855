/*
 * Writes doubles as text in two steps. Double_FormatShortest answers NaN, infinities and zeros
 * with fixed texts, and otherwise has the standard library produce digits and a power of ten,
 * which it strips down to bare digits. Double_FormatDigits then works out the full length before
 * it writes, so a text that does not fit leaves the buffer untouched.
 */
#include "runtime/values/DoubleFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Copies a fixed text when it fits.
char* WriteText(char* buffer, const char* text, int size) {
    const int length = static_cast<int>(std::strlen(text));
    if (length + 1 > size) return nullptr;
    std::memcpy(buffer, text, static_cast<size_t>(length) + 1);
    return buffer + length;
}

}  // namespace

char* Double_FormatDigits(char* buffer, const char* digits, const char* digitsEnd, int exponent, bool negative,
                          int size) {
    const int n = static_cast<int>(digitsEnd - digits);
    const int k = exponent;
    // k is where the point falls, counted from the first digit. 1e-6 has k = -5 and stays plain,
    // 1e-7 has k = -6 and does not; at the top, at most 20 zeros are appended after the digits.
    const bool exponentForm = k <= -6 || k > n + 20;
    char exponentText[8] = {};
    int length = negative ? 1 : 0;
    if (exponentForm) {
        const int power = k - 1;
        // Both signs are written: "1e+21", "1e-7".
        exponentText[0] = power >= 0 ? '+' : '-';
        char* end = std::to_chars(exponentText + 1, exponentText + sizeof exponentText - 1, power >= 0 ? power : -power).ptr;
        *end = '\0';
        // Digits, a point if there are several, 'e', then the signed power: "1.5e+21" is 2 + 1 + 1
        // + 3 = 7.
        length += n + (n > 1 ? 1 : 0) + 1 + static_cast<int>(end - exponentText);
    } else if (k > 0) {
        length += std::max(n, k) + (n > k ? 1 : 0);
    } else {
        // "0." plus -k zeros plus the digits: "5" with k = -2 is "0.005", 5 characters.
        length += 2 - k + n;
    }
    if (length + 1 > size) return nullptr;

    char* out = buffer;
    if (negative) *out++ = '-';
    if (exponentForm) {
        *out++ = digits[0];
        if (n > 1) {
            *out++ = '.';
            out = std::copy(digits + 1, digitsEnd, out);
        }
        *out++ = 'e';
        out = std::copy(exponentText, exponentText + std::strlen(exponentText), out);
    } else if (k > 0) {
        const int whole = std::min(n, k);
        out = std::copy(digits, digits + whole, out);
        if (n > k) {
            *out++ = '.';
            out = std::copy(digits + k, digitsEnd, out);
        } else {
            out = std::fill_n(out, k - n, '0');
        }
    } else {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, -k, '0');
        out = std::copy(digits, digitsEnd, out);
    }
    *out = '\0';
    return out;
}

char* Double_FormatShortest(char* buffer, double value, int ndigits, int size) {
    // Asks for this room up front, even where the text would be shorter: "0" is refused in 9
    // bytes.
    if (size < std::max(ndigits, 0) + 10) return nullptr;
    const bool negative = std::signbit(value);
    if (std::isnan(value)) return WriteText(buffer, "NaN", size);
    if (std::isinf(value)) return WriteText(buffer, negative ? "-Infinity" : "Infinity", size);
    if (value == 0.0) return WriteText(buffer, negative ? "-0" : "0", size);

    // Scientific form gives the digits and the exponent: "d.ddde+XX". Shortest round-trip digits
    // (nearest to the exact value among the shortest) without a precision; correctly rounded
    // significant digits with one.
    // No double has more than 767 significant digits: further ones are zeros and dropped anyway.
    char scientific[800];
    const double magnitude = std::fabs(value);
    // The precision counts digits after the point, hence one less than ndigits.
    const std::to_chars_result written =
        ndigits > 0 ? std::to_chars(scientific, scientific + sizeof scientific, magnitude, std::chars_format::scientific,
                                    std::min(ndigits, 767) - 1)
                    : std::to_chars(scientific, scientific + sizeof scientific, magnitude, std::chars_format::scientific);
    char* const e = std::find(scientific, written.ptr, 'e');
    int power = 0;
    // from_chars reads a minus sign but rejects a plus, so the plus is stepped over.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), written.ptr, power);

    // The digits without the point, then without trailing zeros.
    char* digitsEnd = scientific + 1;
    if (digitsEnd < e && *digitsEnd == '.') digitsEnd = std::copy(digitsEnd + 1, e, digitsEnd);
    while (digitsEnd > scientific + 1 && digitsEnd[-1] == '0') --digitsEnd;
    // The point moves before the first digit, which raises the power by one: 125 is 1.25e+02, so
    // digits "125" with exponent 3.
    return Double_FormatDigits(buffer, scientific, digitsEnd, power + 1, negative, size);
}
