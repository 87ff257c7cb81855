/*
 * Tests the UTF-8 routines that encode, decode, count, skip, compare and search zero-terminated
 * text, and two helpers for wide text. Decoding and skipping take the width of a character from
 * its lead byte and do not reject malformed bytes, while counting looks for bytes that are not
 * continuation bytes. Many cases therefore use stray, overlong or cut-short sequences, to fix the
 * result and to make sure that reading ends at the terminator.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/values/UTF8.h"
#include "runtime/values/WideText.h"
#include "runtime/memory/MemoryManager.h"

namespace {

// UTF8_EncodeChar moves the cursor past the bytes it writes, so the string is built from the range
// between start and cursor. Four bytes are enough for the longest form, and no terminator is
// needed.
std::string Encode(uint32_t cp) {
    char bytes[4];
    char* cursor = bytes;
    UTF8_EncodeChar(cursor, cp);
    return std::string(bytes, cursor);
}

TEST(UTF8, EncodeAndDecodeRoundTrip) {
    const struct {
        uint32_t cp;
        const char* bytes;
    } cases[] = {
        {0x41, "\x41"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xD800, "\xED\xA0\x80"},  // surrogates are encoded like any other value
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encode(c.cp), c.bytes) << std::hex << c.cp;
        const char* cursor = c.bytes;
        EXPECT_EQ(UTF8_DecodeChar(cursor), static_cast<int32_t>(c.cp)) << std::hex << c.cp;
        // The cursor has to end right behind the sequence, since callers decode a text by calling
        // again with the same cursor.
        EXPECT_EQ(cursor, c.bytes + std::strlen(c.bytes)) << std::hex << c.cp;
        EXPECT_EQ(UTF8_PeekChar(c.bytes), static_cast<int32_t>(c.cp));
    }
    // The four-byte form is still used although the bits that remain are just 0x41: the payloads
    // 0, 0, 1 and 1 give (1 << 6) | 1.
    EXPECT_EQ(Encode(0x200041), "\xF0\x80\x81\x81");  // bits above 20 are dropped
}

// The lead byte sets the width, and its payload bits are joined with the low six bits of the bytes
// after it, whatever those are. For A0 41 42 this gives (0 << 12) | (1 << 6) | 2 = 66. A cut-short
// sequence leaves the cursor on the terminator, but decoding the terminator itself moves past it,
// so a loop has to stop as soon as it has read a 0 from there.
TEST(UTF8, MalformedInputDecodesByTheLengthRule) {
    const struct {
        const char* name;
        const char* text;
        int32_t cp;
        int advance;
    } cases[] = {
        {"terminator", "", 0, 1},
        {"stray 0x80 is a 2-byte lead", "\x80\x41", 1, 2},
        {"stray 0xA0 is a 3-byte lead", "\xA0\x41\x42", 66, 3},
        {"0xFF is a 3-byte lead", "\xFF\x80\x80", 0xF000, 3},
        {"overlong form is not repaired", "\xC0\x81", 1, 2},
        {"cut short by the terminator", "\xE2\x82", 0x2080, 2},
        {"lead byte alone before the terminator", "\xF0", 0, 1},
    };
    for (const auto& c : cases) {
        const char* cursor = c.text;
        EXPECT_EQ(UTF8_DecodeChar(cursor), c.cp) << c.name;
        EXPECT_EQ(cursor - c.text, c.advance) << c.name;
    }
}

// Reference count: every byte before the terminator that is not a continuation byte.
uint32_t CountByBytes(const char* text) {
    uint32_t n = 0;
    // Stray lead bytes such as 0xFF count as one, and stray continuation bytes such as 0x80 and
    // 0xBF as none.
    for (; *text; ++text) n += (static_cast<unsigned char>(*text) & 0xC0) != 0x80;
    return n;
}

TEST(UTF8, LengthCountsCodePointsAtEveryAlignment) {
    EXPECT_EQ(UTF8_Length(""), 0u);
    EXPECT_EQ(UTF8_Length("\xF0\x9F\x98\x80"), 1u);
    EXPECT_EQ(UTF8_Length("\x80"), 0u);
    EXPECT_EQ(UTF8_Length("h\xC3\xA9llo"), 5u);

    // Holds no zero byte, so the text built below ends just where the loop puts its terminator.
    const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 z\x80\xBF\xFF\xC3";
    // With the buffer aligned to 8, the offsets 0 to 7 cover each position a text can have within
    // an 8-byte word. The largest use is 7 + 119 + 2 = 128 bytes.
    alignas(8) char buffer[256];
    for (size_t offset = 0; offset < 8; ++offset) {
        for (size_t length = 0; length < 120; ++length) {
            char* text = buffer + offset;
            // The step of 5 shares no factor with the 16 bytes of mixed, so 16 steps visit all of
            // them in a scrambled order that breaks up the valid sequences.
            for (size_t i = 0; i < length; ++i) text[i] = mixed[(i * 5 + offset) % mixed.size()];
            text[length] = 0;
            text[length + 1] = '\x80';  // bytes after the terminator must not count
            ASSERT_EQ(UTF8_Length(text), CountByBytes(text)) << "offset " << offset << ", length " << length;
        }
    }
}

// A count beyond the end stops on the terminator. On malformed text the steps do not agree with
// UTF8_Length: the stray 0x80 is one step of two bytes here but adds nothing to the length. In the
// mixed case the four characters take 1 + 2 + 3 + 4 = 10 bytes.
TEST(UTF8, SkipCharsStepsByTheLengthRule) {
    const struct {
        const char* name;
        const char* text;
        uint32_t count;
        int position;
    } cases[] = {
        {"nothing", "abc", 0, 0},
        {"ASCII", "abc", 2, 2},
        {"mixed widths", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", 4, 10},
        {"stops at the terminator", "ab", 7, 2},
        {"stray continuation byte takes two", "\x80\x41\x42", 1, 2},
        {"cut-short sequence stops at the terminator", "a\xE2\x82", 5, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(UTF8_SkipChars(c.text, c.count), c.text + c.position) << c.name;
}

// The result is the difference of the first two code points that differ, not just a sign, and a
// text that ends counts as 0 there: "ab" against "abc" gives 0 - 'c'. At least one character is
// compared even if n is 0 or negative.
TEST(UTF8, CompareN) {
    const struct {
        const char* name;
        const char* a;
        const char* b;
        int32_t n;
        int32_t result;
    } cases[] = {
        {"equal within n", "abcX", "abcY", 3, 0},
        {"difference at n", "abcX", "abcY", 4, 'X' - 'Y'},
        {"n 0 still compares one", "a", "b", 0, 'a' - 'b'},
        {"negative n compares one", "ab", "ac", -5, 0},
        {"texts ending together", "abc", "abc", 10, 0},
        {"shorter text", "ab", "abc", 10, -'c'},
        {"by code point", "\xE2\x82\xAC", "\xC3\xA9", 1, 0x20AC - 0xE9},
    };
    for (const auto& c : cases) EXPECT_EQ(UTF8_CompareN(c.a, c.b, c.n), c.result) << c.name;

    // Cut-short sequences followed by different bytes past their terminators: the comparison must
    // end at the terminators.
    const char a[] = {'\xE2', 0, 'x', 0};
    const char b[] = {'\xE2', 0, 'y', 0};
    EXPECT_EQ(UTF8_CompareN(a, b, 10), 0);
    EXPECT_EQ(UTF8_CompareNoCase(a, b), 0);
}

// Case is folded to decide whether two characters match, but the difference returned is that of
// the unfolded ones. 'D' against 'c' gives 68 - 99 = -31 although d follows c, so the sign is no
// alphabetical order. The last case has code points with equal low 16 bits, which a comparison cut
// to 16 bits would take for the same.
TEST(UTF8, CompareNoCase) {
    const struct {
        const char* name;
        const char* a;
        const char* b;
        int32_t result;
    } cases[] = {
        {"case folded", "ABC", "abc", 0},
        {"raw difference returned", "ABD", "abc", 'D' - 'c'},
        {"first text ends", "ab", "abc", -'c'},
        {"second text ends", "abc", "AB", 'c'},
        {"both empty", "", "", 0},
        {"only A-Z fold", "\xC3\x89", "\xC3\xA9", 0xC9 - 0xE9},
        {"characters beyond 16 bits stay apart", "\xF0\x9F\x98\x80", "\xEF\x98\x80", 0x1F600 - 0xF600},
    };
    for (const auto& c : cases) EXPECT_EQ(UTF8_CompareNoCase(c.a, c.b), c.result) << c.name;
}

// The terminator belongs to the searched range, so looking for 0 finds the end of the text. A
// character of 0x80 or above does not match even when its byte occurs in the text, which keeps a
// search from stopping inside a multi-byte character.
TEST(UTF8, FindLastOf) {
    const struct {
        const char* name;
        const char* text;
        int8_t c1, c2;
        int position;  // -1: not found
    } cases[] = {
        {"last of two separators", "a/b\\c.txt", '/', '\\', 3},
        {"none", "abc.txt", '/', '\\', -1},
        {"empty text", "", '/', '\\', -1},
        {"at the start", "/abc", '/', '\\', 0},
        {"terminator matches 0", "abc", 0, 0, 3},
        {"over multi-byte characters", "\xC3\xA9.\xE2\x82\xAC.\xF0\x9F\x98\x80x", '.', '.', 6},
        {"non-ASCII never matches", "\xC3\xA9", static_cast<int8_t>(0xA9), static_cast<int8_t>(0xC3), -1},
        {"stray continuation bytes at the start", "\x80\x80x", '/', '/', -1},
    };
    for (const auto& c : cases) {
        const char* found = UTF8_FindLastOf(c.text, c.c1, c.c2);
        if (c.position < 0) EXPECT_EQ(found, nullptr) << c.name;
        else EXPECT_EQ(found, c.text + c.position) << c.name;
    }
}

TEST(UTF8, Whitespace) {
    // UTF8_IsWhitespace takes a pointer to text, so each code point is encoded first. The
    // temporary string lives until the end of the full expression, long enough for the call.
    for (uint32_t cp : {0x09u, 0x0Du, 0x20u, 0x85u, 0xA0u, 0x1680u, 0x180Eu, 0x2000u, 0x200Bu, 0x200Du, 0x2028u,
                        0x2029u, 0x202Fu, 0x205Fu, 0x2060u, 0x3000u, 0xFEFFu})
        EXPECT_TRUE(UTF8_IsWhitespace(Encode(cp).c_str())) << std::hex << cp;
    for (uint32_t cp : {0x08u, 0x0Eu, 0x41u, 0xADu, 0x1FFFu, 0x200Eu, 0x2030u, 0x3001u})
        EXPECT_FALSE(UTF8_IsWhitespace(Encode(cp).c_str())) << std::hex << cp;
    // An empty text decodes to 0, which is not white space, so a loop that skips white space ends
    // at the terminator.
    EXPECT_FALSE(UTF8_IsWhitespace(""));
}

TEST(WideText, LengthAndNarrowing) {
    const uint32_t wide32[] = {0x1F600, 0x41, 0x10000, 0};
    EXPECT_EQ(String_LengthUTF32(wide32), 3u);
    const uint32_t empty32[] = {0};
    EXPECT_EQ(String_LengthUTF32(empty32), 0u);

    // Narrowing keeps the low byte of each unit and does not encode to UTF-8: 0x1E9 becomes 0xE9
    // and 0xFF42 becomes 0x42.
    const uint16_t wide16[] = {0x41, 0x1E9, 0xFF42, 0};
    char* narrow = String_NarrowFromWide(wide16);
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(narrow, "A\xE9\x42");
    // The caller owns the narrowed text and has to return it to the memory manager.
    MemoryManager_Free(narrow);
}

}  // namespace
