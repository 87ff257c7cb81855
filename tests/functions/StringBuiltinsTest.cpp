/*
 * Checks the string builtins by calling them by name and comparing the text, number or report that
 * comes back. Much rests on one rule, the text form of a value, which formatting with
 * placeholders, joining, repeating and filtering all apply to arguments that are not strings.
 * Other tests fix how positions and array ranges outside the data are treated, since some builtins
 * clamp, some report and some give an empty text. Number formatting is compared with the C library
 * as well.
 */
#include "functions/StringBuild.h"

#include "ValueCalls.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using StringBuiltins = ValueCalls;

TEST_F(StringBuiltins, EveryNameIsRegisteredOnceWithItsCount) {
    const Registration expected[] = {
        {"string", -1}, {"string_ext", 2}, {"string_format", 3}, {"chr", 1}, {"ansi_char", 1}, {"ord", 1},
        {"string_length", 1}, {"string_byte_length", 1}, {"string_byte_at", 2}, {"string_set_byte_at", 3},
        {"string_repeat", 2}, {"string_concat", -1}, {"string_concat_ext", -1}, {"string_join", -1},
        {"string_join_ext", -1}, {"string_hash_to_newline", 1}, {"string_lower", 1}, {"string_upper", 1},
        {"string_letters", 1}, {"string_digits", 1}, {"string_lettersdigits", 1},
    };
    ExpectRegisteredOnceInOrder(expected);
}

TEST_F(StringBuiltins, StringOfOneValueIsItsTextForm) {
    // Whole reals print without a fraction and others with two decimals, but 1e20 gets its
    // decimals although it is whole. A string stands as it is on its own and gets quotes inside an
    // array.
    const struct {
        RValue value;
        const char* text;
    } cases[] = {
        {RealValue(3), "3"},
        {RealValue(0.1), "0.10"},
        {RealValue(-2.5), "-2.50"},
        {RealValue(2.675), "2.67"},  // the double below 2.675 rounds down, as printf rounds it
        {RealValue(1e20), "100000000000000000000.00"},
        {RealValue(kNaN), "NaN"},
        {RealValue(-kInf), "-inf"},
        {Int32Value(-7), "-7"},
        {RawValue(VALUE_INT64, int64_t(1) << 40), "1099511627776"},
        {BoolValue(true), "1"},
        {RawValue(VALUE_UNDEFINED, 0), "undefined"},
        {RawValue(VALUE_PTR, 0), "null"},
        {StringValue("é"), "é"},
        {Array({RealValue(1), StringValue("a")}), "[ 1,\"a\" ]"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text("string", {c.value}), c.text) << c.text;
    EXPECT_EQ(Text("string", {}), "");
}

TEST_F(StringBuiltins, PlaceholdersTakeTheTextsOfTheValues) {
    // Numbering starts after the format, so {0} is the second argument. The whole number between
    // the braces counts: {10} takes the eleventh value and is not {1} followed by a 0. A
    // placeholder that names no value stays in the text as written.
    const struct {
        const char* what;
        std::vector<RValue> args;
        const char* text;
    } cases[] = {
        {"in any order", {StringValue("{1} and {0}"), StringValue("a"), StringValue("b")}, "b and a"},
        {"repeated, and one without a value kept", {StringValue("{0}{0}{2}"), StringValue("x")}, "xx{2}"},
        {"an index past the values", {StringValue("{1}"), StringValue("a")}, "{1}"},
        {"leading zeros name nothing", {StringValue("{01}{0}"), RealValue(5)}, "{01}5"},
        {"a lone brace", {StringValue("{ {0} }"), RealValue(0.5)}, "{ 0.50 }"},
        {"beside multibyte text", {StringValue("é{0}€"), BoolValue(false)}, "é0€"},
        {"ten values and more", {StringValue("{10}{1}"), RealValue(0), RealValue(1), RealValue(2), RealValue(3),
                                 RealValue(4), RealValue(5), RealValue(6), RealValue(7), RealValue(8), RealValue(9),
                                 StringValue("ten")},
         "ten1"},
        {"a number first ignores the rest", {RealValue(5), StringValue("x")}, "5"},
        {"a lone format is only text", {StringValue("{0}")}, "{0}"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text("string", c.args), c.text) << c.what;
    // Here the values come from the array, so {0} is its first item.
    EXPECT_EQ(Text("string_ext", {StringValue("{0}-{1}"), Array({RealValue(1), RealValue(2)})}), "1-2");
    EXPECT_EQ(Text("string_ext", {StringValue("{0}"), Array({})}), "{0}");
}

TEST_F(StringBuiltins, StringExtWantsAFormatAndAnArray) {
    // These messages number the arguments from 0, so the format is argument 0 and the array
    // argument 1.
    const struct {
        std::vector<RValue> args;
        const char* report;
    } cases[] = {
        {{RealValue(1), Array({})}, "string_ext :: argument 0 is not a string"},
        {{StringValue("{0}"), RealValue(1)}, "string_ext :: argument 1 is not an array"},
    };
    for (const auto& c : cases) {
        ReportCapture capture;
        EXPECT_EQ(Value_Kind(&CallWith("string_ext", c.args)), VALUE_UNDEFINED) << c.report;
        ExpectOnlyReport(capture, c.report);
    }
}

TEST_F(StringBuiltins, FormatCountsTheCharactersBeforeThePoint) {
    // The total covers the characters before the point, the minus sign included. With decimals the
    // field is total + decimals + 1 wide: 3.14159 with 4 and 2 fills 7 places, three spaces and
    // 3.14. A number too long for its field is not cut, as 5.000 shows with a total of 0.
    const struct {
        double value;
        double total;
        double decimals;
        std::string text;
    } cases[] = {
        {3.14159, 4, 2, "   3.14"},
        {-1, 2, 0, "-1"},
        {5, 0, 3, "5.000"},
        {-2.5, 3, 1, " -2.5"},
        {2.5, -3, -1, "2"},  // negative counts count as 0; ties go to even
        {0.125, 1, 2, "0.12"},
        {1234.5, 2, 0, "1234"},
        {kNaN, 4, 0, " nan"},
        {-kInf, 0, 2, "-inf"},
        {1, 300, 0, std::string(299, ' ') + "1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text("string_format", {RealValue(c.value), RealValue(c.total), RealValue(c.decimals)}), c.text)
            << c.value << " " << c.total << " " << c.decimals;
    }
}

// What the C library's printf makes of the same field, in the "C" locale the process keeps.
std::string Printf(double value, int width, int decimals) {
    // The first call has no buffer and only measures the text; the extra 1 is for the closing zero
    // that the second call writes.
    std::vector<char> text(size_t(std::snprintf(nullptr, 0, "%*.*f", width, decimals, value)) + 1);
    std::snprintf(text.data(), text.size(), "%*.*f", width, decimals, value);
    return text.data();
}

TEST_F(StringBuiltins, FormatMatchesPrintfPastAnyFixedBuffer) {
    // 1e300 has 301 digits before the point and 5e-324 is asked for 400 decimals, so a buffer of a
    // few hundred characters would not hold them.
    const struct {
        double value;
        int total;
        int decimals;
    } cases[] = {
        {1e300, 0, 2}, {-1.7976931348623157e308, 5, 3}, {5e-324, 1, 400}, {0.1, 250, 10}, {123.456, 3, 1},
    };
    for (const auto& c : cases) {
        // The point takes a place of its own only when there are decimals: 123.456 with 3 and 1
        // gives a width of 5.
        const int width = c.decimals > 0 ? c.total + c.decimals + 1 : c.total;
        EXPECT_EQ(Text("string_format", {RealValue(c.value), RealValue(c.total), RealValue(c.decimals)}),
                  Printf(c.value, width, c.decimals))
            << c.value << " " << c.total << " " << c.decimals;
    }
}

TEST_F(StringBuiltins, FormatGrowsUpToItsLimit) {
    // The requested width is cut to the limit, and the cut comes out of the padding: the digit is
    // still the last character.
    const std::string widest = Text("string_format", {RealValue(7), RealValue(2147483647), RealValue(0)});
    EXPECT_EQ(widest.size(), size_t(kStringFormatFieldLimit));
    EXPECT_EQ(widest.back(), '7');
}

TEST_F(StringBuiltins, FormatReturnsAStringUnchanged) {
    RValue text = StringValue("abc");
    CountedString* record = text.str;
    const RValue& answer = CallWith("string_format", {text, RealValue(9), RealValue(2)});
    ASSERT_EQ(Value_Kind(&answer), VALUE_STRING);
    // The pointers are compared, so an equal copy would fail. The two counts have no effect on a
    // string.
    EXPECT_EQ(answer.str, record);
}

TEST_F(StringBuiltins, CharactersAndBytes) {
    EXPECT_EQ(Text("chr", {RealValue(0x20AC)}), "\xE2\x82\xAC");
    EXPECT_EQ(Text("chr", {RealValue(0x1F600)}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Text("chr", {RealValue(65)}), "A");
    EXPECT_EQ(Text("chr", {RealValue(0)}), "");
    // Only the low byte is kept: 0x1E9 becomes 0xE9, and 256 becomes 0, which gives an empty text
    // just as chr does for 0.
    EXPECT_EQ(Text("ansi_char", {RealValue(0x1E9)}), "\xE9");
    EXPECT_EQ(Text("ansi_char", {RealValue(256)}), "");
    EXPECT_EQ(Number("ord", {StringValue("€uro")}), 8364);
    EXPECT_EQ(Number("ord", {StringValue("")}), 0);
    // The number is first turned into its text, so the answer is the code of the character 5 and
    // not the value 5.
    EXPECT_EQ(Number("ord", {RealValue(5)}), '5');
    // Characters are counted here, not bytes: the é takes two bytes and the last character four,
    // yet the length is 6.
    EXPECT_EQ(Number("string_length", {StringValue("h\xC3\xA9llo\xF0\x9F\x98\x80")}), 6);
    // The text form is -12.50, with two decimals, hence 6.
    EXPECT_EQ(Number("string_length", {RealValue(-12.5)}), 6);
    EXPECT_EQ(Number("string_byte_length", {StringValue("h\xC3\xA9llo")}), 6);
}

TEST_F(StringBuiltins, ByteAtClampsThePosition) {
    // Positions start at 1. Those below it read the first byte and those past the end the last
    // one, while an empty text gives 0. Bytes are unsigned, so the second byte of é is 0xA9 and
    // not a negative number.
    const struct {
        const char* text;
        double position;
        double byte;
    } cases[] = {
        {"abc", 1, 'a'}, {"abc", 0, 'a'}, {"abc", -2147483648.0, 'a'}, {"abc", 3, 'c'},
        {"abc", 99, 'c'}, {"\xC3\xA9", 2, 0xA9}, {"", 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Number("string_byte_at", {StringValue(c.text), RealValue(c.position)}), c.byte)
            << c.text << " " << c.position;
}

TEST_F(StringBuiltins, SetByteAtChangesOneByteOfACopy) {
    // Position 2 is the b, and only the low byte of 0x144 is stored, 0x44, which is D.
    EXPECT_EQ(Text("string_set_byte_at", {StringValue("abc"), RealValue(2), RealValue(0x144)}), "aDc");
    // Writing does not clamp as reading does: a position outside 1 to 3 is reported and the text
    // comes back unchanged.
    for (double position : {0.0, 4.0, -1.0}) {
        ReportCapture capture;
        EXPECT_EQ(Text("string_set_byte_at", {StringValue("abc"), RealValue(position), RealValue(65)}), "abc");
        ExpectOnlyReport(capture, "string_set_byte_at : index beyond end of string");
    }
}

TEST_F(StringBuiltins, RepeatRepeatsTheText) {
    EXPECT_EQ(Text("string_repeat", {StringValue("ab"), RealValue(3)}), "ababab");
    EXPECT_EQ(Text("string_repeat", {StringValue("ab"), RealValue(0)}), "");
    EXPECT_EQ(Text("string_repeat", {StringValue("ab"), RealValue(-2)}), "");
    EXPECT_EQ(Text("string_repeat", {RealValue(5), RealValue(2)}), "55");
}

TEST_F(StringBuiltins, ConcatAndJoinTakeTheTextsOfValues) {
    // The pieces are a, 1.50 and 1, set side by side without a separator.
    EXPECT_EQ(Text("string_concat", {StringValue("a"), RealValue(1.5), BoolValue(true)}), "a1.501");
    EXPECT_EQ(Text("string_join", {StringValue(", "), RealValue(1), StringValue("b"), BoolValue(true)}), "1, b, 1");
    EXPECT_EQ(Text("string_join", {StringValue(", "), StringValue("a")}), "a");
    EXPECT_EQ(Text("string_join", {StringValue(", ")}), "");
    // Joining nothing is an empty text, even without a separator, whereas string_concat without
    // arguments reports an error and gives undefined.
    EXPECT_EQ(Text("string_join", {}), "");
    EXPECT_EQ(Text("string_join_ext", {StringValue("-")}), "");
    ReportCapture capture;
    EXPECT_EQ(Value_Kind(&CallWith("string_concat", {})), VALUE_UNDEFINED);
    ExpectOnlyReport(capture, "string_concat :: needs at least 1 argument to operate on");
}

TEST_F(StringBuiltins, ExtFormsWalkTheArrayRange) {
    // Each call builds a new array, so the two builtins do not work on the same one.
    const auto letters = [this] {
        return Array({StringValue("a"), StringValue("b"), StringValue("c"), StringValue("d")});
    };
    // Length -2 from offset 2 takes c and then b, and a walk that is too long stops at the start
    // of the array. Offset 4 is one past the last item: it is not moved back, so {4, -2} spends
    // one of its two steps on the missing place and yields only d.
    const struct {
        const char* what;
        std::vector<double> range;  // offset, then length, when given
        const char* concat;
        const char* join;
    } cases[] = {
        {"the whole array", {}, "abcd", "a-b-c-d"},
        {"from an offset", {1}, "bcd", "b-c-d"},
        {"an offset and a length", {1, 2}, "bc", "b-c"},
        {"a negative offset counts from the end", {-1}, "d", "d"},
        {"a negative length walks backwards", {2, -2}, "cb", "c-b"},
        {"backwards from the end", {-1, -9}, "dcba", "d-c-b-a"},
        {"backwards from past the end skips the missing place", {4, -2}, "d", "d"},
        {"an offset past the end", {9}, "", ""},
        {"a NaN length takes nothing", {0, kNaN}, "", ""},
    };
    for (const auto& c : cases) {
        std::vector<RValue> concat{letters()};
        std::vector<RValue> join{StringValue("-"), letters()};
        // Both builtins get the same range; string_join_ext only has its separator in front.
        for (double bound : c.range) {
            concat.push_back(RealValue(bound));
            join.push_back(RealValue(bound));
        }
        EXPECT_EQ(Text("string_concat_ext", concat), c.concat) << c.what;
        EXPECT_EQ(Text("string_join_ext", join), c.join) << c.what;
    }
    // An array inside the array appears in its text form, with brackets and with quotes around x,
    // while strings directly in the outer array are added bare.
    EXPECT_EQ(Text("string_concat_ext", {Array({RealValue(1), Array({StringValue("x")}), RealValue(0.5)})}),
              "1[ \"x\" ]0.50");
}

TEST_F(StringBuiltins, ExtFormsWantAnArray) {
    // Both builtins report under the name string_build_ext. The number differs because the
    // separator comes first in string_join_ext, and a missing array is reported like a wrong one.
    const struct {
        const char* name;
        std::vector<RValue> args;
        const char* report;
    } cases[] = {
        {"string_concat_ext", {StringValue("abc")}, "string_build_ext :: argument 0 is not an array"},
        {"string_concat_ext", {}, "string_build_ext :: argument 0 is not an array"},
        {"string_join_ext", {StringValue(","), RealValue(5)}, "string_build_ext :: argument 1 is not an array"},
    };
    for (const auto& c : cases) {
        ReportCapture capture;
        EXPECT_EQ(Value_Kind(&CallWith(c.name, c.args)), VALUE_UNDEFINED) << c.name;
        ExpectOnlyReport(capture, c.report);
    }
}

TEST_F(StringBuiltins, HashToNewline) {
    // A # becomes a carriage return and a line feed, unless a backslash stands right before it;
    // then that one backslash goes and the # stays. With two backslashes one is left over. In \\##
    // only the first # is protected, and a backslash before any other character is kept.
    const struct {
        const char* text;
        const char* changed;
    } cases[] = {
        {"a#b", "a\r\nb"}, {"\\#", "#"}, {"\\\\#", "\\#"}, {"#\\#", "\r\n#"},
        {"\\##", "#\r\n"}, {"\xC3\xA9#", "\xC3\xA9\r\n"}, {"a\\b", "a\\b"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text("string_hash_to_newline", {StringValue(c.text)}), c.changed) << c.text;
}

TEST_F(StringBuiltins, CaseFollowsTheUserLocaleWithoutSwitchingTheProcessLocale) {
    // The literal is split before B1 because those characters are hex digits and would otherwise
    // be read as part of the escape.
    const struct {
        const char* name;
        const char* text;
        const char* changed;
    } cases[] = {
        {"string_lower", "\xC3\x80" "B1", "\xC3\xA0" "b1"},        // À
        {"string_upper", "a\xC3\xA9\xCF\x83", "A\xC3\x89\xCE\xA3"},  // é, σ
        {"string_lower", "\xC4\xB0", "i"},                           // İ shrinks to one byte
        {"string_upper", "\xF0\x90\x90\xA8", "\xF0\x90\x90\xA8"},    // above U+FFFF: unchanged
        {"string_upper", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.name, {StringValue(c.text)}), c.changed) << c.name << " " << c.text;
    // The process stays in the "C" locale, where characters are single bytes.
    EXPECT_EQ(MB_CUR_MAX, 1u);
}

TEST_F(StringBuiltins, LetterAndDigitFiltersLookAtTheFirstByte) {
    // Both bytes of é lie outside ASCII, so the character is dropped whole even though it is a
    // letter.
    EXPECT_EQ(Text("string_letters", {StringValue("a1\xC3\xA9-B")}), "aB");
    EXPECT_EQ(Text("string_digits", {StringValue("a1\xC3\xA9-2")}), "12");
    EXPECT_EQ(Text("string_lettersdigits", {StringValue("a1\xC3\xA9-B_")}), "a1B");
    // The filter sees the text form -12.50 and loses the sign and the point, which leaves 1250.
    EXPECT_EQ(Text("string_digits", {RealValue(-12.5)}), "1250");
}

TEST_F(StringBuiltins, TextArgumentsOfOtherKindsAreReported) {
    ReportCapture capture;
    EXPECT_EQ(Text("string_upper", {RawValue(VALUE_ITERATOR, 0)}), "");
    // A kind without a text form gives an empty text along with the report. This message counts
    // arguments from 1, unlike those of string_ext.
    ExpectOnlyReport(capture, "string_upper argument 1 incorrect type (iterator) expecting a String (TVGS)");
}

}  // namespace
