/*
 * Drives the built-in global variables by name: a name is looked up to an id, and the id is then
 * read or written through the built-in get and set calls. Reads land in one shared value of the
 * fixture, so a test has to look at a result before it reads again. The argument tests add a frame
 * over two supplied values, which decides what the argument variables can reach. The last test
 * stands apart and checks how a folder path is stored in a value.
 */
#include "core/variables/BuiltinGlobals.h"
#include "core/variables/RunnerGlobals.h"
#include "graphics/fonts/FontTable.h"
#include "input/InputState.h"
#include "runtime/code/ArgumentFrame.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"
#include "runtime/threads/Timing.h"
#include "runtime/values/Value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The global rows registered as the runner registers them, read and written by name.
class BuiltinGlobalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These three calls fill state outside the fixture, so each test starts from freshly set
        // globals, and the test of lives can count on -1 before its first write.
        Runner_SetBuiltinVariableLists();
        Variable_BuiltIn_Init();
        Runner_InitGameGlobals();
        Value_InitUnset(&result_);
    }
    void TearDown() override {
        Value_Free(&result_);
        Variable_BuiltIn_Free();
    }

    // INT32_MIN stands for a read without an index, which differs from index 0: plain "argument"
    // is refused, while "argument" with index 0 is the first one.
    bool Get(const char* name, int32_t index = INT32_MIN) {
        const int32_t id = Variable_BuiltIn_Find(name);
        EXPECT_GE(id, 0) << name;
        return Variable_BuiltIn_Get(nullptr, id, index, &result_);
    }
    // A result of another kind answers -12345 instead of reading the wrong member of the value, so
    // a comparison with the expected number fails plainly.
    double GetReal(const char* name, int32_t index = INT32_MIN) {
        EXPECT_TRUE(Get(name, index)) << name;
        return Value_Kind(&result_) == VALUE_REAL ? result_.real : -12345;
    }
    // Returns a copy, so the text stays valid after the next read replaces result_. A value that
    // is not a string gives "".
    std::string GetText(const char* name) {
        EXPECT_TRUE(Get(name)) << name;
        return Value_Kind(&result_) == VALUE_STRING && result_.str && result_.str->text ? result_.str->text : "";
    }
    bool Set(const char* name, const RValue& value, int32_t index = INT32_MIN) {
        return Variable_BuiltIn_Set(nullptr, Variable_BuiltIn_Find(name), index, &value);
    }
    RValue result_;
};

// Two supplied arguments: a number and a string.
class ArgumentVariablesTest : public BuiltinGlobalsTest {
protected:
    void SetUp() override {
        BuiltinGlobalsTest::SetUp();
        Value_InitReal(&args_[0], 7);
        Value_InitString(&args_[1], "two");
    }
    void TearDown() override {
        // The second argument owns a string, so the arguments are released here, while the base
        // fixture is still set up.
        for (RValue& arg : args_) Value_Free(&arg);
        BuiltinGlobalsTest::TearDown();
    }

    // The frame works on this array itself: a write to argument1 is visible in args_[1]
    // afterwards.
    RValue args_[2];
};

TEST_F(ArgumentVariablesTest, ReadsSeeOnlyTheSuppliedArguments) {
    ArgumentFrameScope frame(2, args_);
    EXPECT_EQ(GetReal("argument_count"), 2);
    EXPECT_EQ(GetReal("argument0"), 7);
    EXPECT_EQ(GetText("argument1"), "two");
    // The numbered names and the indexed form treat a missing argument differently. argument2
    // reads successfully as undefined, while argument with index 2 fails and reports.
    EXPECT_TRUE(Get("argument2"));
    EXPECT_EQ(Value_Kind(&result_), VALUE_UNDEFINED);
    EXPECT_EQ(GetReal("argument", 0), 7);

    ReportCapture capture;
    EXPECT_FALSE(Get("argument", 2));
    EXPECT_FALSE(Get("argument", -1));
    EXPECT_FALSE(Get("argument")) << "argument without an index is no argument";
    // The next check indexes the first line, so a wrong count has to end the test here. The three
    // lines belong to the three refused reads.
    ASSERT_EQ(capture.Lines().size(), 3u);
    EXPECT_NE(capture.Lines()[0].find("illegal access of argument, argument is not provided to script"), std::string::npos);
}

TEST_F(ArgumentVariablesTest, WritesBeyondTheSuppliedArgumentsAreRefusedNotStoredPastTheArray) {
    RValue guard[4];
    for (RValue& g : guard) Value_InitReal(&g, -1);
    ArgumentFrameScope frame(2, args_);

    // Replaces the string "two" by a number, so an argument may change its kind when written.
    EXPECT_TRUE(Set("argument1", RealValue(5)));
    EXPECT_EQ(args_[1].real, 5);
    EXPECT_TRUE(Set("argument", RealValue(9), 0));
    EXPECT_EQ(args_[0].real, 9);

    ReportCapture capture;
    EXPECT_FALSE(Set("argument2", RealValue(1)));
    EXPECT_FALSE(Set("argument15", RealValue(1)));
    EXPECT_FALSE(Set("argument", RealValue(1), 2));
    EXPECT_FALSE(Set("argument", RealValue(1), 99));
    EXPECT_EQ(capture.Lines().size(), 4u);
    for (const RValue& g : guard) EXPECT_EQ(g.real, -1);
    EXPECT_EQ(args_[0].real, 9) << "a large index is not turned into argument 0";
}

TEST_F(BuiltinGlobalsTest, ScoreAndLivesRoundHalvesToEvenWithinAnInt32HealthKeepsItsFraction) {
    EXPECT_EQ(GetReal("lives"), -1);
    // 2.5 and 3.5 are needed together: rounding half up would give 3 and 4, cutting off would give
    // 2 and 3, and only half to even gives 2 and 4.
    Set("lives", RealValue(2.5));
    EXPECT_EQ(GetReal("lives"), 2) << "halves round to even";
    Set("score", RealValue(3.5));
    EXPECT_EQ(GetReal("score"), 4);
    // A value far outside the range stops at the largest int32 instead of wrapping.
    Set("score", RealValue(1e300));
    EXPECT_EQ(GetReal("score"), INT32_MAX);
    Set("health", RealValue(-5.25));
    EXPECT_EQ(GetReal("health"), -5.25);
}

TEST_F(BuiltinGlobalsTest, KeyboardAndMouseWritesKeepTheirRanges) {
    Set("keyboard_key", RealValue(65));
    EXPECT_EQ(GetReal("keyboard_key"), 65);
    // An out-of-range key is ignored, not clamped: the earlier 65 stays.
    Set("keyboard_key", RealValue(300));
    EXPECT_EQ(GetReal("keyboard_key"), 65);
    Set("mouse_button", RealValue(6));
    Set("mouse_button", RealValue(3));
    EXPECT_EQ(GetReal("mouse_button"), 3);

    RValue text;
    // UTF-8 with two-byte letters around the t, so taking one character and taking one byte
    // differ. The first byte 0xc3 is -61 as a signed byte.
    Value_InitString(&text, "\xc3\xa9t\xc3\xa9");
    Set("keyboard_string", text);
    EXPECT_EQ(GetText("keyboard_string"), "\xc3\xa9t\xc3\xa9");
    Set("keyboard_lastchar", text);
    EXPECT_EQ(IO_GetLastChar(), int8_t(0xc3)) << "the first byte, signed";
    Set("keyboard_string", RealValue(4));
    EXPECT_EQ(GetText("keyboard_string"), "\xc3\xa9t\xc3\xa9") << "only strings are taken";
    Value_Free(&text);
}

TEST_F(BuiltinGlobalsTest, CaptionsAndTheLastErrorAlwaysHoldAString) {
    EXPECT_EQ(GetText("caption_health"), "Health: ");
    EXPECT_EQ(GetText("caption_score"), "") << "no caption reads as the empty string";
    EXPECT_EQ(GetText("error_last"), "");

    RValue text;
    Value_InitString(&text, "Points: ");
    Set("caption_score", text);
    Value_Free(&text);
    EXPECT_EQ(GetText("caption_score"), "Points: ") << "the text outlives the value written";

    // Numbers are turned into text on writing: a whole 3 has no decimals, while 2.5 gets two.
    Set("caption_lives", RealValue(3));
    EXPECT_EQ(GetText("caption_lives"), "3");
    Set("error_last", RealValue(2.5));
    EXPECT_EQ(GetText("error_last"), "2.50");
    RValue undefined{};
    undefined.kind = VALUE_UNDEFINED;
    Set("caption_health", undefined);
    EXPECT_EQ(GetText("caption_health"), "undefined");

    // The flag is stored as 0 or 1 with its threshold at 0.5, so 0.49 still counts as false.
    Set("error_occurred", RealValue(0.5));
    EXPECT_EQ(GetReal("error_occurred"), 1);
    Set("error_occurred", RealValue(0.49));
    EXPECT_EQ(GetReal("error_occurred"), 0);
}

TEST_F(BuiltinGlobalsTest, ConstantsHaveTheirKindsAndBits) {
    EXPECT_TRUE(Get("NaN"));
    // Compares the bits because a NaN is unequal to itself, so a comparison as a double could not
    // succeed.
    EXPECT_EQ(result_.v64, int64_t(0x7ff8000000000000));
    EXPECT_TRUE(Get("pointer_invalid"));
    EXPECT_EQ(Value_Kind(&result_), VALUE_PTR);
    EXPECT_EQ(result_.v64, -1);
    EXPECT_TRUE(Get("undefined"));
    EXPECT_EQ(Value_Kind(&result_), VALUE_UNDEFINED);
    EXPECT_EQ(GetReal("instance_count"), -1) << "no room";
    EXPECT_EQ(GetReal("instance_id", 0), -4);
    EXPECT_EQ(Variable_BuiltIn_IsSettable(Variable_BuiltIn_Find("fps")), false);
}

TEST_F(BuiltinGlobalsTest, FontTexturePageSizeIsAnInt64ThatScriptsSet) {
    const int32_t id = Variable_BuiltIn_Find("font_texture_page_size");
    EXPECT_EQ(id, Variable_BuiltIn_Find("application_surface") + 1) << "next to the application surface";
    EXPECT_TRUE(Get("font_texture_page_size"));
    EXPECT_EQ(Value_Kind(&result_), VALUE_INT64);
    EXPECT_EQ(result_.v64, 1024);
    EXPECT_TRUE(Set("font_texture_page_size", RealValue(512)));
    EXPECT_TRUE(Get("font_texture_page_size"));
    EXPECT_EQ(Value_Kind(&result_), VALUE_INT64);
    EXPECT_EQ(result_.v64, 512);
    EXPECT_EQ(g_FontTexturePageSize, 512) << "the fonts read what was written";
    // The page size is a global that this test changed, so it puts the default back itself.
    g_FontTexturePageSize = FONT_DEFAULT_TEXTURE_PAGE_SIZE;
}

TEST(ValueSetDirectoryTest, FoldersEndWithOneSeparator) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // Either kind of slash counts as an ending and is kept as it is. A slash is added where none
    // is found, which also turns an empty or null path into "/".
    const Case cases[] = {
        {"/games/demo", "/games/demo/"},
        {"/games/demo/", "/games/demo/"},
        {"C:\\games\\", "C:\\games\\"},
        {"", "/"},
        {nullptr, "/"},
    };
    for (const Case& c : cases) {
        RValue value;
        Value_InitUnset(&value);
        Value_SetDirectory(&value, c.path);
        EXPECT_STREQ(value.str->text, c.expected) << (c.path ? c.path : "(null)");
        Value_Free(&value);
    }
}

}  // namespace
