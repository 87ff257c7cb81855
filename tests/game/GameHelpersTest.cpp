/*
 * Calls the game's helper scripts by name and compares what they return with tables of expected
 * results: numbers and easing, timers, widths, texts, arrays, instance types and script calls. The
 * tests share one booted harness, so globals set, instances made and console lines logged by one
 * test are still there for the next. Numeric cases go through Call, which turns plain doubles into
 * script values, while Texts and ArrayTexts turn returned lists and arrays into vectors that can
 * be compared whole.
 */
#include "runtime/code/BuiltinFunctionTable.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using harness::Value;

// NaN equals nothing, itself included, so results expected to be NaN are tested with isnan and
// cannot sit in the tables.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The game booted once for the suite: the helpers are pure, and the harness calls them by name as
// the global methods their assets bind.
class GameHelpersTest : public ::testing::Test {
protected:
    // The pointer is stored before the boot is asserted, so the teardown still frees the harness
    // when the boot fails.
    static void SetUpTestSuite() {
        game_ = new harness::GameHarness(harness::Options(GAME_DATA));
        ASSERT_TRUE(game_->boot());
    }
    static void TearDownTestSuite() {
        delete game_;
        game_ = nullptr;
    }

    // The length of a braced argument list is fixed when the code is compiled, hence one case for
    // each count. The default case reads exactly five arguments, so a helper that takes more needs
    // a case of its own.
    static Value Call(const std::string& script, const std::vector<double>& args) {
        switch (args.size()) {
        case 0: return game_->call(script);
        case 1: return game_->call(script, {Value::Of(args[0])});
        case 2: return game_->call(script, {Value::Of(args[0]), Value::Of(args[1])});
        case 3: return game_->call(script, {Value::Of(args[0]), Value::Of(args[1]), Value::Of(args[2])});
        case 4: return game_->call(script, {Value::Of(args[0]), Value::Of(args[1]), Value::Of(args[2]), Value::Of(args[3])});
        default:
            return game_->call(script, {Value::Of(args[0]), Value::Of(args[1]), Value::Of(args[2]), Value::Of(args[3]),
                                        Value::Of(args[4])});
        }
    }
    // Takes over the list: it is destroyed once read, as ds lists are not collected by themselves,
    // so the caller must not use the handle again.
    static std::vector<std::string> Texts(const Value& list) {
        std::vector<std::string> texts;
        const int size = int(game_->call("ds_list_size", {list}).Number());
        for (int i = 0; i < size; ++i) texts.push_back(game_->call("ds_list_find_value", {list, Value::Of(i)}).Text());
        game_->call("ds_list_destroy", {list});
        return texts;
    }
    // Unlike a ds list, an array is managed by the runtime, so there is nothing to destroy here.
    static std::vector<std::string> ArrayTexts(const Value& array) {
        std::vector<std::string> texts;
        const int size = int(game_->call("array_length", {array}).Number());
        for (int i = 0; i < size; ++i) texts.push_back(game_->call("array_get", {array, Value::Of(i)}).Text());
        return texts;
    }

    static harness::GameHarness* game_;
};

harness::GameHarness* GameHelpersTest::game_ = nullptr;

// At least one argument is required, because the failure messages print args[0].
struct NumberCase {
    const char* script;
    std::vector<double> args;
    double expected;
};

// Some rows fix less obvious rules. floormod gives a result of zero or more for either sign of the
// divisor: -5 by -3 is 1. scr_round takes -1.2 to -2. With a margin of 0.6, 2.5 is close enough to
// both 2 and 3, and the lower one wins. ease_out_back overshoots on its way: halfway, 0.25 x (3 x
// -0.5 + 2) + 1 is 1.125.
TEST_F(GameHelpersTest, NumericHelpersAndEasing) {
    // In the Wrap rows a whole value moves by the range plus one and a fractional value by the
    // range itself. Over 0 to 5, 12 drops by 6 twice to 0, while 7.5 drops by 5 to 2.5. Both
    // bounds belong to the range, so 5 stays 5. The whole value 6 over 0.3 to 5 moves by 5.7 and
    // lands on 0.3.
    const NumberCase kCases[] = {
        {"Approach", {3, 5, 1}, 4},
        {"Approach", {4.5, 5, 1}, 5},
        {"Approach", {5, 5, 1}, 5},
        {"Approach", {7, 5, 1}, 6},
        {"Approach", {5.5, 5, 1}, 5},
        {"Wrap", {5, 0, 5}, 5},
        {"Wrap", {12, 0, 5}, 0},
        {"Wrap", {-7, 0, 5}, 5},
        {"Wrap", {7.5, 0, 5}, 2.5},
        {"Wrap", {-0.5, 0, 5}, 4.5},
        {"Wrap", {6.5, 0, 6.283185307179586}, 6.5 - 6.283185307179586},
        // Far away: brought in by whole periods at once.
        {"Wrap", {1e15, 0, 5}, 4},
        {"Wrap", {-1e15 - 0.5, 0, 5}, 4.5},
        {"Wrap", {1e15 + 0.5, 0, 5}, 0.5},
        // No range, or no period that brings the value in: the value as it is.
        {"Wrap", {3, 5, 0}, 3},
        {"Wrap", {3, 5, 5}, 3},
        {"Wrap", {6, 0.5, 5.2}, 6},  // 6 and 0.3 lie on either side: the walk never settles
        {"Wrap", {6, 0.3, 5}, 0.3},
        {"Wrap", {kInfinity, 0, 5}, kInfinity},
        {"Wrap", {-kInfinity, 0, 5}, -kInfinity},
        {"floormod", {-1, 4}, 3},
        {"floormod", {4, 4}, 0},
        {"floormod", {5, 3}, 2},
        {"floormod", {-5, 3}, 1},
        {"floormod", {5, -3}, 2},
        {"floormod", {-5, -3}, 1},
        {"is_between", {5, 10, 0}, 1},
        {"is_between", {10, 0, 10}, 1},
        {"is_between", {10.1, 0, 10}, 0},
        {"scr_round", {2.5}, 3},
        {"scr_round", {2.49}, 2},
        {"scr_round", {-2.5}, -3},
        {"scr_round", {-1.2}, -2},
        {"scr_round_margin", {3.02, 0.05}, 3},
        {"scr_round_margin", {3.5, 0.05}, 3.5},
        {"scr_round_margin", {-2.98, 0.05}, -3},
        {"scr_round_margin", {2.5, 0.6}, 2},
        {"tween_quadratic_out_output_01", {5, 0, 10}, 0.75},
        {"tween_cubic_in_output_01", {5, 0, 10}, 0.125},
        {"tween_cubic_out_simple", {0.5}, 0.875},
        {"ease_out_back", {0, 0, 1, 10, 2}, 0},
        {"ease_out_back", {10, 0, 1, 10, 2}, 1},
        {"ease_out_back", {5, 0, 1, 10, 2}, 1.125},
        {"Chance", {0}, 0},
    };
    for (const NumberCase& c : kCases) {
        const double result = Call(c.script, c.args).Number();
        // The difference between two equal infinities is NaN, which no tolerance covers, so
        // infinite results are compared directly.
        if (std::isinf(c.expected)) {
            EXPECT_EQ(result, c.expected) << c.script << " " << c.args[0];
        } else {
            EXPECT_NEAR(result, c.expected, 1e-9) << c.script << " " << c.args[0];
        }
    }
    EXPECT_TRUE(std::isnan(Call("Wrap", {kNaN, 0, 5}).Number()));
    // The message comes from the table row that wraps 3 into 5 to 0, so this search has to follow
    // the loop.
    const auto& console = game_->console();
    EXPECT_NE(std::find(console.begin(), console.end(), "Wrap: the range 5 to 0 is empty, 3 is left as it is"),
              console.end())
        << "an empty range is logged";
    // Beyond the precision of whole periods the value still comes back.
    EXPECT_TRUE(std::isfinite(Call("Wrap", {1e300, 0, 5}).Number()));
}

// The arguments 0, 10 and 2 give a sine between 0 and 10 that lasts 2 seconds, or 120 ticks at 60
// a second. It starts at the middle, 5, reaches 10 after a quarter at tick 30 and 0 after three
// quarters at tick 90.
TEST_F(GameHelpersTest, WaveFollowsTheGameTick) {
    const struct {
        double tick, expected;
    } kCases[] = {{0, 5}, {30, 10}, {90, 0}};
    for (const auto& c : kCases) {
        // The wave reads the tick from this global, so it is set before each call. It is not put
        // back, and the shared game keeps the last value, 90.
        game_->call("variable_global_set", {Value::Of("game_tick"), Value::Of(c.tick)});
        EXPECT_NEAR(Call("Wave", {0, 10, 2, 0}).Number(), c.expected, 1e-9) << "tick " << c.tick;
    }
}

// Fractions of a millisecond are cut off, not rounded: 1234.9 gives 00:01.234. Hours appear only
// from 3600000 ms on and without a leading zero.
TEST_F(GameHelpersTest, TimerTextsBothWays) {
    const struct {
        double ms;
        int millis;  // -1: no second argument
        const char* expected;
    } kFormats[] = {
        {0, -1, "00:00"},        {0, 1, "00:00.000"},          {5, 0, "00:00"},           {59999, 1, "00:59.999"},
        {60000, -1, "01:00"},    {3599999, 1, "59:59.999"},    {3600000, 1, "1:00:00.000"}, {36000000, -1, "10:00:00"},
        {360000000, -1, "100:00:00"}, {1234.9, 1, "00:01.234"}, {-1, -1, "ZERO TIME?"},
    };
    for (const auto& c : kFormats) {
        // Leaving out the second argument and passing 0 are separate cases, and both give a text
        // without milliseconds.
        const Value text = c.millis < 0 ? Call("timeFormat", {c.ms}) : Call("timeFormat", {c.ms, double(c.millis)});
        EXPECT_EQ(text.Text(), c.expected) << c.ms;
    }
    EXPECT_EQ(Call("timeFormat_justMillis", {7}).Text(), "007");
    EXPECT_EQ(Call("timeFormat_justMillis", {61042}).Text(), "042");
    EXPECT_EQ(Call("scr_millis_to_timer", {61042}).Text(), "01:01.042");

    // A tick is a sixtieth of a second and the milliseconds are cut: 2 ticks are 33.3 ms and read
    // 033. Of the negative values, -1 gives an empty text and -2 the same text as a negative time
    // in timeFormat.
    const struct {
        double ticks;
        const char* expected;
    } kTicks[] = {{0, "00:00.000"},   {1, "00:00.016"},    {2, "00:00.033"},       {60, "00:01.000"},
                  {3599.5, "00:59.991"}, {3600, "01:00.000"}, {215999, "59:59.983"}, {216000, "1:00:00.000"},
                  {-1, ""},            {-2, "ZERO TIME?"}};
    for (const auto& c : kTicks) EXPECT_EQ(Call("scr_ticks_to_timer", {c.ticks}).Text(), c.expected) << c.ticks;

    // The result is a whole number of ticks: 0.016 s is 0.96 of a tick and gives 1. Halves need
    // care, as 1.5 ticks give 2 but 4.5 give 4. Digits are taken by their place, so other
    // separators are accepted, and seconds may pass 59: 99:99 is 6039 s, or 362340 ticks.
    const struct {
        const char* text;
        double ticks;
    } kTexts[] = {{"00:00.016", 1},   {"00:01.000", 60},     {"00:59.991", 3599},    {"00:00.025", 2},
                  {"00:00.075", 4},   {"00:01.025", 61},     {"12:34.567", 45274},   {"60:00.000", 216000},
                  {"99:99.000", 362340}, {"00-01,500", 90}};
    for (const auto& c : kTexts) {
        EXPECT_EQ(game_->call("scr_timer_to_ticks", {Value::Of(c.text)}).Number(), c.ticks) << c.text;
    }
}

TEST_F(GameHelpersTest, DrawnWidthsOfTimersAndCounters) {
    // Widths step with the number of characters. A counter takes 9 for each digit, so 123 is 27
    // wide. A timer grows from 72 to 84 at one hour and by one more digit, to 93, at ten hours.
    // Zero still counts as one digit.
    const NumberCase kCases[] = {
        {"timeFormatSize", {0}, 72},          {"timeFormatSize", {-5}, 72},         {"timeFormatSize", {3599999}, 72},
        {"timeFormatSize", {3600000}, 84},    {"timeFormatSize", {35999999}, 84},   {"timeFormatSize", {36000000}, 93},
        {"timeFormatSize", {359999999}, 93},  {"numberSize", {0}, 9},               {"numberSize", {7}, 9},
        {"numberSize", {10}, 18},             {"numberSize", {123}, 27},            {"scr_count_digits", {0}, 1},
        {"scr_count_digits", {9}, 1},         {"scr_count_digits", {10}, 2},        {"scr_count_digits", {1000}, 4},
    };
    for (const NumberCase& c : kCases) EXPECT_EQ(Call(c.script, c.args).Number(), c.expected) << c.script << " " << c.args[0];
}

TEST_F(GameHelpersTest, SplittingTexts) {
    using Parts = std::vector<std::string>;
    // Empty parts are kept at the ends and between neighbouring separators, yet an empty text has
    // no parts at all. Without a separator the text is split at spaces, and the two-character
    // separator in the last row leaves its text whole.
    const struct {
        const char* text;
        const char* separator;  // null: none passed
        Parts parts;
    } kCases[] = {
        {"a/b/c", "/", {"a", "b", "c"}},
        {"/a//b/", "/", {"", "a", "", "b", ""}},
        {"", "/", {}},
        {"a b", nullptr, {"a", "b"}},
        {"a, b", ", ", {"a, b"}},
    };
    for (const auto& c : kCases) {
        const Value text = Value::Of(c.text);
        const Value list = c.separator ? game_->call("string_split", {text, Value::Of(c.separator)})
                                       : game_->call("string_split", {text});
        // Texts also frees the list that string_split made for this case.
        EXPECT_EQ(Texts(list), c.parts) << "\"" << c.text << "\"";
    }
    // This variant returns an array instead of a ds list, so it is read with ArrayTexts. A lone
    // separator gives two empty parts, an empty text none.
    EXPECT_EQ(ArrayTexts(game_->call("string_split_array", {Value::Of("65,66"), Value::Of(",")})), (Parts{"65", "66"}));
    EXPECT_EQ(ArrayTexts(game_->call("string_split_array", {Value::Of(","), Value::Of(",")})), (Parts{"", ""}));
    EXPECT_EQ(game_->call("array_length", {game_->call("string_split_array", {Value::Of("")})}).Number(), 0);
}

TEST_F(GameHelpersTest, TypedTextsAreFilteredAndReadAsNumbers) {
    EXPECT_EQ(game_->call("scr_string_filter", {Value::Of("a1-b2"), Value::Of("0123456789")}).Text(), "12");
    EXPECT_EQ(game_->call("scr_string_filter", {Value::Of("a1-b2"), Value::Of("")}).Text(), "");
    // Characters that cannot belong to the number are dropped and the rest is joined: 1e5 reads as
    // 15. Only the first point counts, so 1.2.3 is 1.23, and a minus counts only at the start, so
    // 12-3 is 123.
    const struct {
        const char* text;
        double number;
    } kCases[] = {{"", 0},    {"12.5", 12.5}, {"-12.5", -12.5}, {"1.2.3", 1.23}, {"12-3", 123}, {"+5", 5},
                  {"abc", 0}, {".", 0},       {"1e5", 15},      {"1,5", 15},     {"-.5", -0.5}, {"-", 0}};
    for (const auto& c : kCases) {
        EXPECT_DOUBLE_EQ(game_->call("scr_string_to_float", {Value::Of(c.text)}).Number(), c.number) << c.text;
    }
    // The comparison above treats 0 and -0 as equal, so the sign needs a check of its own.
    EXPECT_TRUE(std::signbit(game_->call("scr_string_to_float", {Value::Of("-")}).Number())) << "negative zero";
}

TEST_F(GameHelpersTest, ShortenedTextsFitTheirWidth) {
    const Value text = Value::Of("LEADERBOARD NAME");
    // The width depends on the font, so the limits below are taken from the measured width and not
    // written as fixed numbers.
    const double full = game_->call("string_width", {text}).Number();
    ASSERT_GT(full, 0);
    EXPECT_EQ(game_->call("scr_shorten_string", {text, Value::Of(full)}).Text(), text.Text());
    const std::string shortened = game_->call("scr_shorten_string", {text, Value::Of(full / 2)}).Text();
    // This must hold before the longer start is built below, which needs one more character to
    // take from the text.
    ASSERT_LT(shortened.size(), text.Text().size());
    // With a start position of 0, rfind can match only at the beginning, so a result of 0 means
    // that the shortened text is a prefix.
    EXPECT_EQ(text.Text().rfind(shortened, 0), 0u) << "a start of the text";
    EXPECT_LE(game_->call("string_width", {Value::Of(shortened)}).Number(), full / 2);
    const std::string longer = text.Text().substr(0, shortened.size() + 1);
    EXPECT_GT(game_->call("string_width", {Value::Of(longer)}).Number(), full / 2) << "the longest start that fits";
    for (double width : {0.0, -1.0, -1e9}) {
        EXPECT_EQ(game_->call("scr_shorten_string", {text, Value::Of(width)}).Text(), "") << width;
    }
}

TEST_F(GameHelpersTest, ArraysAreBuiltAndJoined) {
    const Value numbers = game_->call("Array", {Value::Of(65), Value::Of(66), Value::Of(1)});
    EXPECT_EQ(game_->call("scr_array_to_string", {numbers}).Text(), "65,66,1");
    EXPECT_EQ(game_->call("scr_array_to_string", {game_->call("Array")}).Text(), "");
    // Whole numbers are written without decimals, others with two.
    EXPECT_EQ(game_->call("scr_array_to_string", {game_->call("Array", {Value::Of(1.5)})}).Text(), "1.50");
    const Value mixed = game_->call("Array", {Value::Of(3), Value::Of("x"), Value::Of(1)});
    ASSERT_EQ(game_->call("array_length", {mixed}).Number(), 3);
    EXPECT_EQ(game_->call("array_get", {mixed, Value::Of(1)}).Text(), "x");
}

TEST_F(GameHelpersTest, InstanceTypesFollowTheParentChain) {
    // Object 330 is a child of 48, which is below obj_entity.
    const int entity = int(game_->call("asset_get_index", {Value::Of("obj_entity")}).Number());
    // Places an instance at 0, 0 with depth 0. It stays in the shared game after the test.
    auto create = [&](int object) {
        return game_->call("instance_create_depth", {Value::Of(0), Value::Of(0), Value::Of(0), Value::Of(object)});
    };
    const Value child = create(330), parent = create(48);
    // An instance counts as its own type and as that of any ancestor, but the relation does not
    // run downwards: an instance of 48 is not a 330.
    const struct {
        Value instance;
        int object;
        bool is;
    } kCases[] = {{child, 330, true}, {child, 48, true}, {child, entity, true}, {parent, 330, false}, {parent, 290, false}};
    for (const auto& c : kCases) {
        EXPECT_EQ(game_->call("instance_is_type", {c.instance, Value::Of(c.object)}).Number() != 0, c.is) << c.object;
    }
}

TEST_F(GameHelpersTest, ScriptsRunWithTheArgumentsOfAnArray) {
    int32_t add = -1;
    // Gets the index of a built-in function from the runtime's table, as script_execute_array is
    // given a number here and not a name.
    ASSERT_TRUE(Code_Function_IndexOf("ds_list_add", &add));
    const Value list = game_->call("ds_list_create");
    // The array's entries become the arguments in order, so the list to add to comes first and the
    // three values follow.
    Value arguments = game_->call("Array", {list, Value::Of(1), Value::Of(2), Value::Of(3)});
    EXPECT_TRUE(game_->call("script_execute_array", {Value::Of(add), arguments}).IsUndefined());
    // Ten entries, the list and nine values, check that a longer array is passed on whole.
    const Value full = game_->call("Array", {list, Value::Of(1), Value::Of(2), Value::Of(3), Value::Of(4), Value::Of(5),
                                             Value::Of(6), Value::Of(7), Value::Of(8), Value::Of(9)});
    game_->call("script_execute_array", {Value::Of(add), full});
    std::vector<double> entries;
    for (int i = 0; i < int(game_->call("ds_list_size", {list}).Number()); ++i) {
        entries.push_back(game_->call("ds_list_find_value", {list, Value::Of(i)}).Number());
    }
    // Both calls append to the same list, so the three values of the first come before the nine of
    // the second. A dropped or reordered argument would show here.
    EXPECT_EQ(entries, (std::vector<double>{1, 2, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

}  // namespace
