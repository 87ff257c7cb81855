#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The text work behind the string builtins that search, slice, replace, trim and split. Positions
// are 1-based and count characters, stepped with the UTF-8 length rule and never past the
// terminator; substrings are compared as bytes, so a match begins at the first byte of a
// character. Texts are zero-terminated.

// The position of the first occurrence of sub that begins at or after position start (raised to 1,
// lowered to the length + 1); 0 when there is none or start is negative. The empty sub is found at
// once.
int32_t String_Pos(const char* sub, const char* text, int32_t start);
// The position of the last occurrence of sub that begins at or before position start (lowered to
// the length + 1); 0 when there is none or start is below 1. The empty sub is found at once.
int32_t String_LastPos(const char* sub, const char* text, int32_t start);
// The number of characters at which sub begins, overlaps included; the empty sub begins at every
// character.
int32_t String_Count(const char* sub, const char* text);

// Up to count characters from position index (below 1 counts as 1); empty past the end.
std::string_view String_Copy(const char* text, int32_t index, int32_t count);
// The character at position index (below 1 counts as 1); empty past the end.
std::string_view String_CharAt(const char* text, int32_t index);
// The code point at position index (below 1 counts as 1): 0 at length + 1, -1 beyond.
int32_t String_OrdAt(const char* text, int32_t index);
// The text without up to count characters from position index; unchanged for an index or count
// below 1 or an index past the end.
std::string String_Delete(const char* text, int32_t index, int32_t count);
// The text with sub inserted before position index (below 1 counts as 1; past the end appends).
std::string String_Insert(const char* sub, const char* text, int32_t index);

// The text with the first (or every, left to right, never overlapping) occurrence of sub replaced by
// replacement; an empty sub replaces nothing.
std::string String_Replace(const char* text, const char* sub, const char* replacement, bool all);

bool String_StartsWith(std::string_view text, std::string_view prefix);
bool String_EndsWith(std::string_view text, std::string_view suffix);

// Which ends a trim works on.
enum StringTrimEnds { STRING_TRIM_START = 1, STRING_TRIM_END = 2, STRING_TRIM_BOTH = 3 };

// The text without leading and/or trailing whitespace.
std::string_view String_TrimWhitespace(const char* text, StringTrimEnds ends);
// The text without leading and/or trailing runs of the given strings: at each end the first string
// (in order) that matches is removed and the search starts over; the start is trimmed before the
// end. Empty strings match nothing.
std::string_view String_TrimStrings(const char* text, std::span<const std::string> strings, StringTrimEnds ends);

// The pieces of text between occurrences of any of the delimiters (tried in order at each
// character; empty ones never match), after at most `maximum` splits. Empty pieces are left out
// with removeEmpty.
std::vector<std::string_view> String_Split(const char* text, std::span<const std::string> delimiters,
                                           bool removeEmpty, double maximum);
