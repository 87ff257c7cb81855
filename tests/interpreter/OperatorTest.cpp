/*
 * Checks the interpreter's arithmetic, shifts, comparisons and conversions by running a tiny
 * script for each rule. Two tables drive it: computations, whose result is compared by kind and by
 * number or text, and stops, whose operands must end the process with status 255 and a given text.
 * Both tables are turned into the scripts of one game, computations first, and a script is reached
 * only by its position, so the tests must count in the same order as OperatorGame. The global code
 * prepares the string values that several rows read.
 */
#include "support/BytecodeGame.h"
#include "interpreter/InterpreterTestSupport.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

namespace {

using harness::GameHarness;
using harness::Value;

// One computation: its code leaves the result as a value; the expectation is a number, a text
// or the kind of the value.
struct Computation {
    const char* name;
    const char* source;
    // Compared exactly, so it must be the very double the run yields. Shifting the int32 -8 right
    // by 1 without sign turns 0xFFFFFFF8 into 0x7FFFFFFC, 2147483644. The double -8 shifts as a
    // 64-bit integer to -4, which read unsigned is 2^64 - 4; as a double that literal rounds to
    // 2^64.
    double number;
    // An empty text is not null: the row that repeats "ab" -1 times does compare its text.
    const char* text;  // when not null, the expected text instead of the number
    // Separates results that agree in number but not in type, such as a real 1 and a bool 1.
    uint32_t kind;
};

// Switches off the kind check for rows where only the number matters. Some of those show limits:
// 1e300 becomes -2^63, whose single set bit is shifted out by 1 to leave 0, while NaN shifted by 0
// stays at -2^63; 0x7fffffff + 1 wraps to -2147483648.
constexpr uint32_t kAnyKind = 0xffffffffu;

// The operators take the right operand from the top and the left one below it; the type suffixes
// name the right operand's type first.
const Computation kComputations[] = {
    {"int32 plus a binary text", "push.i 3\npush.s \"0b101\"\nadd.s.i\nconv.i.v\n", 8, nullptr, VALUE_REAL},
    {"double plus a text adds its whole part", "push.d 1.5\npush.s \"2.9\"\nadd.s.d\nconv.d.v\n", 3.5, nullptr, kAnyKind},
    {"two string values join", "push.v global.ab\npush.v global.cd\nadd.v.v\n", 0, "abcd", VALUE_STRING},
    {"a number times a text repeats it", "push.i 3\npush.s \"ab\"\nmul.s.i\nconv.s.v\n", 0, "ababab", VALUE_STRING},
    {"a negative count repeats nothing", "push.i -1\npush.s \"ab\"\nmul.s.i\nconv.s.v\n", 0, "", VALUE_STRING},
    {"rem divides the whole parts", "push.d 7.9\npush.d 2.5\nrem.d.d\nconv.d.v\n", 3, nullptr, kAnyKind},
    {"mod of doubles", "push.d 5.5\npush.i 2\nmod.i.d\nconv.d.v\n", 1.5, nullptr, kAnyKind},
    {"unsigned shift of a negative int32", ".word 0xC0020000\n.word -8\npush.i 1\n.word 0x14228000\nconv.i.v\n", 2147483644,
     nullptr, kAnyKind},
    {"arithmetic shift of a negative int32", "push.i -8\npush.i 1\nshr.i.i\nconv.i.v\n", -4, nullptr, kAnyKind},
    {"a shifted double reads unsigned", "push.d -8\npush.i 1\nshr.i.d\nconv.d.v\n", 18446744073709551612.0, nullptr,
     kAnyKind},
    {"int32 equals a double within epsilon", "push.i 1\npush.d 1.000001\nset.d.i 3\nconv.i.v\n", 1, nullptr, kAnyKind},
    {"the empty text sorts first", "push.s \"\"\npush.s \"a\"\nset.s.s 1\nconv.i.v\n", 1, nullptr, kAnyKind},
    // argument0 is a string value without a text: it sorts after any text but the empty one.
    {"a missing text sorts after a", "push.v arg.argument0\npush.s \"a\"\nset.s.v 1\nconv.i.v\n", 0, nullptr, kAnyKind},
    {"a missing text is no less than the empty one", "push.v arg.argument0\npush.s \"\"\nset.s.v 1\nconv.i.v\n", 0,
     nullptr, kAnyKind},
    {"int32 to a value is a real", "push.i 5\nconv.i.v\n", 5, nullptr, VALUE_REAL},
    {"only the exact text true is true", "push.v global.capital_true\nconv.v.b\nconv.b.v\n", 0, nullptr, VALUE_BOOL},
    {"the text true is true", "push.v global.true_text\nconv.v.b\nconv.b.v\n", 1, nullptr, VALUE_BOOL},
    {"the most negative int32 over -1 is itself",
     ".word 0xC0020000\n.word 0x80000000\npush.i -1\ndiv.i.i\nconv.i.v\n", -2147483648.0, nullptr, kAnyKind},
    {"the most negative int32 rem -1 is itself",
     ".word 0xC0020000\n.word 0x80000000\npush.i -1\nrem.i.i\nconv.i.v\n", -2147483648.0, nullptr, kAnyKind},
    {"the most negative int32 mod -1 is 0", ".word 0xC0020000\n.word 0x80000000\npush.i -1\nmod.i.i\nconv.i.v\n", 0,
     nullptr, kAnyKind},
    {"an out-of-range double shifts as the most negative integer", "push.d 1e300\npush.i 1\nshl.i.d\nconv.d.v\n", 0,
     nullptr, kAnyKind},
    {"NaN shifts as the most negative integer", "push.d nan\npush.i 0\nshl.i.d\nconv.d.v\n", -9223372036854775808.0,
     nullptr, kAnyKind},
    {"int32 sums wrap", ".word 0xC0020000\n.word 0x7fffffff\npush.i 1\nadd.i.i\nconv.i.v\n", -2147483648.0, nullptr,
     kAnyKind},
    {"comparison kind 0 is false", "push.i 1\npush.i 1\nset.i.i 0\nconv.i.v\n", 0, nullptr, kAnyKind},
    {"negation keeps a value's kind", "push.v global.ab_length\nneg.v.v\n", -2, nullptr, VALUE_REAL},
    {"not of a bool item", "push.b true\nnot.b.b\nconv.b.v\n", 0, nullptr, VALUE_BOOL},
    // The script-object modes (bits 8-11) convert as script objects do.
    {"script-object add joins a text and a number", "push.s \"a\"\npush.i 1\n.word 0x0C620100\n", 0, "a1", VALUE_STRING},
    {"script-object add of numbers only", "push.i 1\npush.d 2.5\n.word 0x0C200200\n", 3.5, nullptr, VALUE_REAL},
    {"script-object unsigned shift", "push.i -8\npush.i 1\n.word 0x14228100\n", 2147483644, nullptr, VALUE_REAL},
    {"strict equality tells a text from a number", "push.s \"1\"\npush.i 1\nset.i.s 14\nconv.i.v\n", 0, nullptr, kAnyKind},
    {"loose equality converts", "push.s \"1\"\npush.i 1\nset.i.s 13\nconv.i.v\n", 1, nullptr, kAnyKind},
};

// Computations that stop the process with the interpreter's error.
struct Stop {
    const char* source;
    // Serves both as the pattern expected on standard error and as the script's name. Several rows
    // share a text, so a name does not identify a script here.
    const char* text;
};

// The divisors need not be exactly zero: rem takes whole parts, so 0.5 counts as 0, and mod
// refuses 1e-11 as well. The mod rows cover int32 and int64 on either side. The last row reads
// argument0, which is undefined because the test passes nothing but the script's number.
const Stop kStops[] = {
    {"push.v global.ab\npush.i 1\nadd.i.v\n", "DoAdd :: Execution Error"},
    {"push.i 1\npush.d 0.5\nrem.d.i\n", "DoRem :: Divide by zero"},
    {"push.i 1\npush.d 1e-11\nmod.d.i\n", "DoMod :: Divide by zero"},
    {"push.i 1\npush.i 0\nmod.i.i\n", "DoMod :: Divide by zero"},
    {"push.l 1\npush.i 0\nmod.i.l\n", "DoMod :: Divide by zero"},
    {"push.i 1\npush.l 0\nmod.l.i\n", "DoMod :: Divide by zero"},
    {"push.l 1\npush.l 0\nmod.l.l\n", "DoMod :: Divide by zero"},
    {"push.i 1\npush.i 0\ndiv.i.i\n", "DoDiv :: Divide by zero"},
    {"push.v arg.argument0\npush.i 1\nadd.i.v\n", "DoAdd :2: undefined value"},
};

BytecodeGame OperatorGame() {
    BytecodeGame game;
    // Popping into a global turns a string item into a value, so that push.v can later supply
    // value operands; push.s would leave a plain string item. ab_length becomes a real in the same
    // way, which the negation row relies on.
    game.globalCode = {R"(
        push.s "ab"
        pop.v.s global.ab
        push.s "cd"
        pop.v.s global.cd
        push.s "True"
        pop.v.s global.capital_true
        push.s "true"
        pop.v.s global.true_text
        push.i 2
        pop.v.i global.ab_length
    )"};
    for (const Computation& c : kComputations) game.scripts.push_back({c.name, c.source});
    // Stops follow the 31 computations, so the first one is script number 100031.
    for (const Stop& s : kStops) game.scripts.push_back({s.text, s.source});
    return game;
}

class Operators : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ASSERT_TRUE(game_.boot());
    }

    BytecodeGameFile file_{OperatorGame()};
    // Built after file_, whose path it needs.
    GameHarness game_{harness::Options(file_.path())};
};

using OperatorsDeathTest = Operators;

// A string value whose text is missing, passed to every computation as argument0.
const RValue kNoText = [] {
    RValue value;
    // The null pointer under the string kind is the whole point: the value counts as a string, yet
    // there is no text to compare.
    value.str = nullptr;
    value.flags = 0;
    value.kind = VALUE_STRING;
    return value;
}();

TEST_F(Operators, ComputeByTheInterpretersTypedRules) {
    for (size_t i = 0; i < std::size(kComputations); ++i) {
        const Computation& c = kComputations[i];
        SCOPED_TRACE(c.name);
        // The second value arrives as argument0. Only the rows about a missing text read it; the
        // others ignore it.
        const Value result = RunScript({Value::Of(100000 + double(i)), Value(&kNoText)});
        if (c.kind != kAnyKind) {
            EXPECT_EQ(Value_Kind(result.Raw()), c.kind);
        }
        // A row with a text leaves its number unused, so just one of the two is compared.
        if (c.text) {
            EXPECT_EQ(result.Text(), c.text);
        } else {
            EXPECT_EQ(result.Number(), c.number);
        }
    }
}

TEST_F(OperatorsDeathTest, RefusedOperandsStopWithTheirTexts) {
    for (size_t i = 0; i < std::size(kStops); ++i) {
        SCOPED_TRACE(kStops[i].text);
        EXPECT_EXIT(
            {
                ConsoleToStandardError();
                RunScript({Value::Of(100000 + double(std::size(kComputations) + i))});
            },
            ::testing::ExitedWithCode(255), kStops[i].text);
    }
}

}  // namespace
