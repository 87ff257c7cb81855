/*
 * Checks the string builtins by calling each by name and comparing what comes back with a fixed
 * answer. Most tests walk a table: a row is turned into script values, handed to the builtin
 * through the ValueCalls helpers, and the answer is read as a number, text, truth value or list of
 * texts. The tables fix the rules a change must keep: positions count characters from 1,
 * out-of-range positions are clamped or give an empty answer depending on the builtin, and bad
 * arguments give one report. The string_foreach test also needs shared state, a static list that
 * its callback fills and that has to be cleared before each row.
 */
#include "runtime/objects/NativeMethod.h"
#include "runtime/objects/ScriptRef.h"

#include "ValueCalls.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// NaN compares false with every number, which makes it the edge case for the maximum of
// string_split.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// é is two bytes, € three and the grinning face four.
#define E_ACUTE "\xC3\xA9"
// These are macros because adjacent literals join at compile time: E_ACUTE EURO "l" becomes one
// literal of six bytes. Keeping the pieces apart also ends the hex escape, as "\xA9" followed
// directly by c in one literal would be read as a longer escape.
#define EURO "\xE2\x82\xAC"
#define GRIN "\xF0\x9F\x98\x80"

using StringSearchBuiltins = ValueCalls;

// A count of -1 goes with builtins that are called below with differing numbers of arguments. The
// count does not tell the whole story: string_trim is registered with 1, yet it is also called
// with none and with two, and checks the number itself.
TEST_F(StringSearchBuiltins, EveryNameIsRegisteredOnceWithItsCount) {
    const Registration expected[] = {
        {"string_pos", 2}, {"string_pos_ext", 3}, {"string_last_pos", 2}, {"string_last_pos_ext", 3},
        {"string_count", 2}, {"string_copy", 3}, {"string_char_at", 2}, {"string_ord_at", 2}, {"string_delete", 3},
        {"string_insert", 3}, {"string_replace", 3}, {"string_replace_all", 3}, {"string_starts_with", 2},
        {"string_ends_with", 2}, {"string_trim", 1}, {"string_trim_start", 1}, {"string_trim_end", 1},
        {"string_split", -1}, {"string_split_ext", -1}, {"string_foreach", -1},
    };
    ExpectRegisteredOnceInOrder(expected);
}

// The edge cases differ between the builtins. string_pos_ext takes a start of 0 as 1 but finds
// nothing from -1, while string_last_pos_ext finds nothing from 0 or below and takes a start
// beyond the end as the end. An empty substring is found at 1 by string_pos, even in an empty
// text, and one past the last character by the _ext forms when the start is too large: 99 in
// "hello" gives 6.
TEST_F(StringSearchBuiltins, PositionsCountCharactersFromOne) {
    const struct {
        const char* name;
        const char* sub;
        const char* text;
        // Empty for the builtins that take no start. A vector tells a missing start from a start
        // of 0, which is a case of its own.
        std::vector<double> start;
        // Zero means no match. For string_count this is the number of matches, which may overlap:
        // "aa" fits "aaaa" at 1, 2 and 3. An empty substring counts the characters, so the six
        // bytes of the accented hello give 5.
        double position;
    } cases[] = {
        {"string_pos", "lo", "hello", {}, 4},
        {"string_pos", "", "abc", {}, 1},
        {"string_pos", "", "", {}, 1},
        {"string_pos", "abcd", "abc", {}, 0},
        {"string_pos", "l", E_ACUTE EURO "l", {}, 3},
        {"string_pos", "\xA9", E_ACUTE, {}, 0},  // a match begins at a character's first byte
        {"string_pos_ext", "l", "hello", {4}, 4},
        {"string_pos_ext", "l", "hello", {5}, 0},
        {"string_pos_ext", "h", "hello", {0}, 1},
        {"string_pos_ext", "h", "hello", {-1}, 0},
        {"string_pos_ext", "", "hello", {99}, 6},
        {"string_pos_ext", "o", GRIN "o" GRIN "o", {3}, 4},
        {"string_last_pos", "l", "hello", {}, 4},
        {"string_last_pos", "x", "hello", {}, 0},
        {"string_last_pos", "he", "hello", {}, 1},
        {"string_last_pos", EURO, EURO "a" EURO "b", {}, 3},
        {"string_last_pos", "", "", {}, 0},
        {"string_last_pos_ext", "l", "hello", {3}, 3},
        {"string_last_pos_ext", "l", "hello", {2}, 0},
        {"string_last_pos_ext", "o", "hello", {10}, 5},
        {"string_last_pos_ext", "", "hello", {10}, 6},
        {"string_last_pos_ext", "h", "hello", {0}, 0},
        {"string_last_pos_ext", "h", "hello", {-3}, 0},
        {"string_last_pos_ext", "a", "a" E_ACUTE GRIN, {3}, 1},
        {"string_count", "aa", "aaaa", {}, 3},
        {"string_count", "", "h" E_ACUTE "llo", {}, 5},
        {"string_count", "", "", {}, 0},
        {"string_count", E_ACUTE, E_ACUTE "x" E_ACUTE, {}, 2},
    };
    for (const auto& c : cases) {
        // The substring comes before the text here, the reverse of string_replace and
        // string_starts_with.
        std::vector<RValue> args{StringValue(c.sub), StringValue(c.text)};
        for (double start : c.start) args.push_back(RealValue(start));
        EXPECT_EQ(Number(c.name, args), c.position) << c.name << "(" << c.sub << ", " << c.text << ")";
    }
    // 1.25 is searched as "1.25", whose third character is the 2. The number 2 must become "2"
    // without decimals, or it would not be found.
    EXPECT_EQ(Number("string_pos", {RealValue(2), RealValue(1.25)}), 3) << "numbers are searched as their texts";
}

// string_copy moves an index below 1 up to 1 and keeps the full count, so index 0 with count 2
// gives "ab" and not "a". string_delete instead leaves the text alone for index 0. The rows with
// -2147483648 and 2147483647 catch 32-bit arithmetic: index - 1 in the first and index + count in
// the second would overflow.
TEST_F(StringSearchBuiltins, TakingCharactersByPosition) {
    const struct {
        const char* name;
        const char* text;
        double index;
        double count;
        const char* result;
    } cases[] = {
        {"string_copy", "h" E_ACUTE "llo", 2, 3, E_ACUTE "ll"},
        {"string_copy", "abc", 9, 1, ""},
        {"string_copy", "abc", 4, 1, ""},
        {"string_copy", "abc", 0, 2, "ab"},
        {"string_copy", "abc", -2147483648.0, 2, "ab"},
        {"string_copy", "abc", 2, 99, "bc"},
        {"string_copy", "abc", 2, 0, ""},
        {"string_copy", "abc", 2, -1, ""},
        {"string_copy", "ab\xE2", 3, 1, "\xE2"},  // a character cut short by the end stops there
        {"string_delete", "abcdef", 2, 2, "adef"},
        {"string_delete", "abc", 0, 1, "abc"},
        {"string_delete", "abc", 1, 0, "abc"},
        {"string_delete", "abc", 9, 1, "abc"},
        {"string_delete", EURO GRIN "x", 1, 2, "x"},
        {"string_delete", "abc", 2, 2147483647, "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text(c.name, {StringValue(c.text), RealValue(c.index), RealValue(c.count)}), c.result)
            << c.name << "(" << c.text << ", " << c.index << ", " << c.count << ")";
    }
    // Both character builtins run over the same rows. An index below 1 reads the first character.
    // The position just past the end gives "" and code 0, and anything further gives "" and -1, so
    // for "abc" index 4 gives 0 and index 5 gives -1.
    const struct {
        const char* text;
        double index;
        const char* character;
        // The code point of the whole character and not its first byte: the four bytes of GRIN
        // decode to 0x1F600.
        double code;
    } characters[] = {
        {"abc", 3, "c", 99},   {"abc", 4, "", 0},          {"abc", 5, "", -1},  {"abc", 0, "a", 97},
        {"abc", -7, "a", 97},  {"", 1, "", 0},             {"", 2, "", -1},     {"x" GRIN, 2, GRIN, 0x1F600},
        {"x" EURO, 2, EURO, 0x20AC},
    };
    for (const auto& c : characters) {
        EXPECT_EQ(Text("string_char_at", {StringValue(c.text), RealValue(c.index)}), c.character)
            << c.text << " " << c.index;
        // Only the code tells the two empty answers apart, since string_char_at gives "" for both.
        EXPECT_EQ(Number("string_ord_at", {StringValue(c.text), RealValue(c.index)}), c.code)
            << c.text << " " << c.index;
    }
}

// The position counts characters, so 3 lands behind both bytes of the accented letter. Positions
// below 1 insert at the front and positions past the end append, so no position loses the inserted
// text.
TEST_F(StringSearchBuiltins, InsertGoesBeforeThePosition) {
    const struct {
        double index;
        const char* result;
    } cases[] = {{1, "Xa" E_ACUTE "c"}, {2, "aX" E_ACUTE "c"}, {3, "a" E_ACUTE "Xc"}, {99, "a" E_ACUTE "cX"},
                 {0, "Xa" E_ACUTE "c"}, {-5, "Xa" E_ACUTE "c"}};
    for (const auto& c : cases)
        EXPECT_EQ(Text("string_insert", {StringValue("X"), StringValue("a" E_ACUTE "c"), RealValue(c.index)}),
                  c.result)
            << c.index;
}

// The search goes on behind each match, so "aaa" loses one "aa" and keeps the last a, giving "ba".
// Inserted text is not searched again, or replacing "a" with "aa" would not end; "aa" gives four
// letters. An empty substring changes nothing. The row with EURO pairs makes the result grow from
// 5 to 13 bytes, which a buffer sized by the input could not hold.
TEST_F(StringSearchBuiltins, ReplaceNeverOverlaps) {
    const struct {
        const char* name;
        const char* text;
        const char* sub;
        const char* with;
        const char* result;
    } cases[] = {
        {"string_replace_all", "aaaa", "aa", "b", "bb"},
        {"string_replace_all", "aaa", "aa", "b", "ba"},
        {"string_replace", "abcabc", "bc", "", "aabc"},
        {"string_replace", "abc", "", "x", "abc"},
        {"string_replace_all", "abc", "", "x", "abc"},
        {"string_replace_all", "abc", "x", "y", "abc"},
        {"string_replace_all", E_ACUTE "a" E_ACUTE, E_ACUTE, EURO EURO, EURO EURO "a" EURO EURO},
        {"string_replace_all", "aa", "a", "aa", "aaaa"},
        {"string_replace", "ab", "abc", "x", "ab"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text(c.name, {StringValue(c.text), StringValue(c.sub), StringValue(c.with)}), c.result)
            << c.name << "(" << c.text << ", " << c.sub << ", " << c.with << ")";
    }
}

// Characters play no part here: the accented letter ends with its own second byte, though
// string_pos refuses to find that byte in it. An affix longer than the text has to be refused
// before bytes are compared, while an empty one fits everywhere.
TEST_F(StringSearchBuiltins, StartsAndEndsCompareBytes) {
    const struct {
        const char* name;
        const char* text;
        const char* affix;
        bool result;
    } cases[] = {
        {"string_starts_with", "hello", "he", true},  {"string_starts_with", "hello", "", true},
        {"string_starts_with", "he", "hello", false}, {"string_starts_with", "hello", "lo", false},
        {"string_ends_with", "hello", "lo", true},    {"string_ends_with", "hello", "", true},
        {"string_ends_with", "lo", "hello", false},   {"string_ends_with", E_ACUTE, "\xA9", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Truth(c.name, {StringValue(c.text), StringValue(c.affix)}), c.result) << c.name << " " << c.affix;
}

// With one argument whitespace is removed, and with an array its strings are removed instead, so "
// c" keeps its space. After a removal the list is tried again from the front: in "aab c" with
// {"ab", "a"}, "ab" does not fit, "a" goes, and then "ab" fits. In "aba" with {"ab", "ba"} the
// shared b can be removed from one side only, which leaves "a". An empty string must not count as
// a match, because it removes nothing and the loop would not end.
TEST_F(StringSearchBuiltins, TrimsRemoveWhitespaceOrRunsOfStrings) {
    const char* framed = "\t\xE3\x80\x80 a b\xE2\x80\x8B\n\t";  // U+3000 before, U+200B after
    EXPECT_EQ(Text("string_trim", {StringValue(framed)}), "a b");
    EXPECT_EQ(Text("string_trim_start", {StringValue(framed)}), "a b\xE2\x80\x8B\n\t");
    EXPECT_EQ(Text("string_trim_end", {StringValue(framed)}), "\t\xE3\x80\x80 a b");
    EXPECT_EQ(Text("string_trim", {StringValue(" \t ")}), "");
    EXPECT_EQ(Text("string_trim", {StringValue("a\xC2\xAD")}), "a\xC2\xAD") << "a soft hyphen is no whitespace";
    const struct {
        const char* name;
        const char* text;
        std::vector<const char*> strings;
        const char* result;
    } cases[] = {
        {"string_trim", "xxaxx", {"x"}, "a"},
        {"string_trim_start", "abab c", {"ab", "a"}, " c"},
        {"string_trim_start", "aab c", {"ab", "a"}, " c"},
        {"string_trim_end", "c abab", {"ab", "b"}, "c "},
        {"string_trim", "xax", {"", "x"}, "a"},  // an empty string matches nothing
        {"string_trim", "aba", {"ab", "ba"}, "a"},
        {"string_trim", "xx", {"x"}, ""},
        {"string_trim", E_ACUTE "a" E_ACUTE, {E_ACUTE}, "a"},
        {"string_trim", "abc", {}, "abc"},
    };
    for (const auto& c : cases) {
        std::vector<RValue> strings;
        for (const char* s : c.strings) strings.push_back(StringValue(s));
        EXPECT_EQ(Text(c.name, {StringValue(c.text), Array(strings)}), c.result) << c.name << "(" << c.text << ")";
    }
}

// A refused call gives undefined and one report. One wrong element refuses the whole array, even
// behind a valid string. The report texts differ in spacing between the builtins, so a row and its
// builtin have to change together.
TEST_F(StringSearchBuiltins, TrimMessages) {
    const struct {
        const char* name;
        std::vector<RValue> args;
        const char* report;
    } cases[] = {
        {"string_trim", {}, "string_trim :: function expects either 1 or 2 arguments"},
        {"string_trim_start", {StringValue("a"), Array({}), RealValue(1)},
         "string_trim_start:: function expects either 1 or 2 arguments"},
        {"string_trim_end", {}, "string_trim_end :: function expects either 1 or 2 arguments"},
        {"string_trim", {StringValue("a"), Array({StringValue("x"), RealValue(1)})},
         "string_trim :: argument1 should be an array of strings"},
        {"string_trim_start", {StringValue("a"), Array({RealValue(1)})},
         "string_trim_start :: argument1 should be an array of strings"},
        {"string_trim_end", {StringValue("a"), Array({RealValue(1)})},
         "string_trim_end :: argument1 should be an array of strings"},
        {"string_trim", {StringValue("a"), StringValue("x")}, "string_trim :: argument 1 is not an array"},
    };
    for (const auto& c : cases) {
        // Made anew for each row, so that a report from one row cannot satisfy the next.
        ReportCapture capture;
        EXPECT_EQ(Value_Kind(&CallWith(c.name, c.args)), VALUE_UNDEFINED) << c.report;
        ExpectOnlyReport(capture, c.report);
    }
}

// The maximum limits cuts and not pieces: 1 turns "a,b,c" into "a" and "b,c". Cuts go on while
// their number is below the maximum, so 1.5 allows a second one. With several delimiters the first
// in the array that fits at a position wins: in "a-->b", "-" is taken twice before "-->" gets a
// chance, leaving "a", "" and ">b".
TEST_F(StringSearchBuiltins, SplitCutsBetweenDelimiters) {
    using Pieces = std::vector<std::string>;
    const struct {
        const char* what;
        // Text, delimiter or array of delimiters, then optionally whether to drop empty pieces and
        // the maximum number of cuts.
        std::vector<RValue> args;
        Pieces pieces;
    } cases[] = {
        {"empty pieces kept", {StringValue("a,,b"), StringValue(",")}, {"a", "", "b"}},
        {"empty pieces removed", {StringValue("a,,b,"), StringValue(","), BoolValue(true)}, {"a", "b"}},
        {"at most one split", {StringValue("a,b,c"), StringValue(","), BoolValue(false), RealValue(1)}, {"a", "b,c"}},
        {"a fractional maximum", {StringValue("a,b,c"), StringValue(","), BoolValue(false), RealValue(1.5)},
         {"a", "b", "c"}},
        {"a NaN maximum is no limit", {StringValue("a,b,c"), StringValue(","), BoolValue(false), RealValue(kNaN)},
         {"a", "b", "c"}},
        {"an empty text", {StringValue(""), StringValue(",")}, {""}},
        {"an empty text, empties removed", {StringValue(""), StringValue(","), BoolValue(true)}, {}},
        {"a delimiter of several bytes", {StringValue("a" EURO EURO "b"), StringValue(EURO)}, {"a", "", "b"}},
        {"a delimiter longer than the text", {StringValue("ab"), StringValue("abc")}, {"ab"}},
        {"a number split as its text", {RealValue(1.5), StringValue(".")}, {"1", "50"}},
        {"several delimiters", {StringValue("a;b,c"), Array({StringValue(","), StringValue(";")})}, {"a", "b", "c"}},
        {"delimiters in array order", {StringValue("a-->b"), Array({StringValue("-"), StringValue("-->")})},
         {"a", "", ">b"}},
        {"empty delimiters never match", {StringValue("ab"), Array({StringValue("")})}, {"ab"}},
        {"each delimiter is a split", {StringValue("a;b,c"), Array({StringValue(","), StringValue(";")}),
                                       BoolValue(false), RealValue(1)},
         {"a", "b,c"}},
    };
    for (const auto& c : cases) {
        // The kind of the second argument picks the builtin, so a row needs no name. The size is
        // tested first because a shorter row would have no second argument to look at.
        const bool ext = c.args.size() > 1 && Value_Kind(&c.args[1]) == VALUE_ARRAY;
        EXPECT_EQ(Texts(ext ? "string_split_ext" : "string_split", c.args), c.pieces) << c.what;
    }
}

// An empty delimiter, a maximum of 0 or below, or no delimiter at all leaves nothing to cut. The
// answer is then an array holding argument 0 unconverted: the number 5 stays a real and does not
// become "5", unlike 1.5 in the test above, which is cut as text.
TEST_F(StringSearchBuiltins, SplitWithoutWorkGivesArgumentZeroItself) {
    const struct {
        const char* name;
        std::vector<RValue> args;
    } cases[] = {
        {"string_split", {StringValue("abc"), StringValue("")}},
        {"string_split", {RealValue(5), StringValue(","), BoolValue(false), RealValue(0)}},
        {"string_split_ext", {RealValue(5), Array({StringValue(",")}), BoolValue(false), RealValue(-1)}},
        {"string_split", {RealValue(5)}},
    };
    for (const auto& c : cases) {
        const RValue first = c.args[0];
        const RValue& answer = CallWith(c.name, c.args);
        // These must be ASSERTs, since the next lines read the array and its first item, which
        // exist only when the checks hold.
        ASSERT_EQ(Value_Kind(&answer), VALUE_ARRAY) << c.name;
        ASSERT_EQ(answer.array->length, 1) << c.name;
        const RValue& item = answer.array->items[0];
        ASSERT_EQ(Value_Kind(&item), Value_Kind(&first)) << c.name;
        if (Value_Kind(&first) == VALUE_REAL)
            EXPECT_EQ(item.real, first.real);
        else
            EXPECT_STREQ(item.str->text, "abc");
    }
    // Without arguments there is no argument 0 to hand back, so no pieces come out.
    EXPECT_EQ(Texts("string_split", {}), std::vector<std::string>{});
}

// string_split would cut the same arguments in two. The _ext form does not fall back to a single
// delimiter but reports and gives no pieces.
TEST_F(StringSearchBuiltins, SplitExtWantsAnArrayOfDelimiters) {
    ReportCapture capture;
    EXPECT_EQ(Texts("string_split_ext", {StringValue("a,b"), StringValue(",")}), std::vector<std::string>{});
    ExpectOnlyReport(capture, "string_split_ext :: argument 1 is not an array");
}

// A new array records the self that was running when the builtin was called, so a self has to be
// put in place around the call.
TEST_F(StringSearchBuiltins, SplitArraysBelongToTheRunningSelf) {
    TVObjectBase* self = Keep(TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false));
    TVObjectBase* saved = Code_SaveSelf(self);
    const RValue& answer = CallWith("string_split", {StringValue("a,b"), StringValue(",")});
    // Restored before the first ASSERT, because a failing ASSERT leaves the test at once and would
    // keep this self in place for later tests.
    Code_RestoreSelf(saved);
    ASSERT_EQ(Value_Kind(&answer), VALUE_ARRAY);
    EXPECT_EQ(answer.array->owner, self);
}

// What string_foreach passed to its function, call by call.
std::vector<std::pair<std::string, double>>& Visits() {
    // Static because Visit is a plain function and can carry no state of its own. The list
    // therefore outlives a test and keeps its entries until someone clears it.
    static std::vector<std::pair<std::string, double>> visits;
    return visits;
}

// Receives the character's text as the first argument and its position as the second.
void Visit(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    EXPECT_EQ(argc, 2);
    // An empty string may come without a text pointer, so both pointers are tested and either
    // being null is recorded as "".
    Visits().emplace_back(args[0].str && args[0].str->text ? args[0].str->text : "", args[1].real);
    // The 1 must go nowhere: the test expects string_foreach itself to answer undefined.
    Value_SetReal(&result, 1);
}

// A negative position counts from the end, so -1 is the last character, and the sign of the length
// sets the direction. On "abc", -1 with -2 visits c at 3 and then b at 2. Position 4 is one past
// the end, so going backwards from there visits "" first and then c. Reported positions count from
// the front in both directions.
TEST_F(StringSearchBuiltins, ForeachVisitsTheRangeOfCharacters) {
    const RValue visit = ObjectValue(Keep(Method_CreateNative(Visit, 2, false)));
    using Calls = std::vector<std::pair<std::string, double>>;
    const struct {
        const char* what;
        const char* text;
        std::vector<double> range;  // position, then length, when given
        Calls calls;
    } cases[] = {
        {"every character", "ab" E_ACUTE, {}, {{"a", 1}, {"b", 2}, {E_ACUTE, 3}}},
        {"from a position", "h" E_ACUTE "llo", {2, 2}, {{E_ACUTE, 2}, {"l", 3}}},
        {"position 0 is the first", "abc", {0, 1}, {{"a", 1}}},
        {"backwards from the end", "abc", {-1, -2}, {{"c", 3}, {"b", 2}}},
        {"backwards past the start stops there", "abc", {2, -9}, {{"b", 2}, {"a", 1}}},
        {"backwards from past the end starts with the empty text", "abc", {4, -2}, {{"", 4}, {"c", 3}}},
        {"a length beyond the text", "ab", {1, 99}, {{"a", 1}, {"b", 2}}},
        {"a position past the end", "ab", {5}, {}},
        {"characters of several bytes", GRIN EURO, {-1, -2}, {{EURO, 2}, {GRIN, 1}}},
        {"the empty text", "", {}, {}},
    };
    for (const auto& c : cases) {
        Visits().clear();
        std::vector<RValue> args{StringValue(c.text), visit};
        // A bound the row lacks is left out of the call, so the builtin's own defaults are tested
        // too.
        for (double bound : c.range) args.push_back(RealValue(bound));
        EXPECT_EQ(Value_Kind(&CallWith("string_foreach", args)), VALUE_UNDEFINED) << c.what;
        EXPECT_EQ(Visits(), c.calls) << c.what;
    }
}

// Text is not looked up as the name of a function; a string in that place is reported.
TEST_F(StringSearchBuiltins, ForeachWantsAFunction) {
    ReportCapture capture;
    CallWith("string_foreach", {StringValue("abc"), StringValue("f")});
    ExpectOnlyReport(capture, "string_foreach :: argument 1 is neither a method or a function");
}

}  // namespace
