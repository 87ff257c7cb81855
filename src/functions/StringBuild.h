#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The text work behind the string builtins that format and build strings. Texts are UTF-8 and
// zero-terminated; characters are stepped with the UTF-8 length rule and never past the terminator,
// so malformed text is carried along, not rejected.

// The format with each placeholder "{i}" (i in decimal, no leading zeros) for which a value exists
// replaced by values[i]; any other '{' is kept. With no values the format comes back unchanged.
std::string String_FormatPlaceholders(const char* format, std::span<const std::string> values);

// Widths and precisions above this many characters count as this many; the longest text
// String_FormatNumber makes is about twice it.
inline constexpr int32_t kStringFormatFieldLimit = 1 << 20;

// value in fixed-point notation with `decimals` digits after the point, right-aligned with spaces in
// a field of total + decimals + 1 characters (total without decimals), so that `total` counts what
// stands before the point, the sign included. Negative counts count as 0. The "C" locale's forms,
// whatever the user's: "inf", "-inf", "nan".
std::string String_FormatNumber(double value, int32_t total, int32_t decimals);

// One character in UTF-8; 0 gives the empty text.
std::string String_FromCodePoint(uint32_t codePoint);

// The byte at 1-based position n, n clamped to the text; 0 for the empty text.
int32_t String_ByteAt(const char* text, int32_t position);

// Sets the byte at 1-based position n to byte; false, leaving text as it is, for a position outside
// the text.
bool String_SetByteAt(std::string& text, int32_t position, uint8_t byte);

// Every '#' as a line break (CR LF), except that a backslash right before it is dropped and the '#'
// kept.
std::string String_HashToNewline(const char* text);

// Each character that the user's locale takes for upper (lower) case in its lower (upper) case
// form; characters from U+10000 on as they are.
std::string String_Lower(const char* text);
std::string String_Upper(const char* text);

// The characters whose first byte is an ASCII letter, digit, or either.
std::string String_Letters(const char* text);
std::string String_Digits(const char* text);
std::string String_LettersDigits(const char* text);

// The texts with the delimiter between each two.
std::string String_Join(std::string_view delimiter, std::span<const std::string> texts);
