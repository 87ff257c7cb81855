/*
 * Checks what the debug message builtins send to the console and to the debugger hook. The fixture
 * replaces both outlets with recorders, so a test makes a call and then compares the list of
 * writes, and in places the list of echoes, with what it expects. The recorders are static and
 * live as long as the process, so they are cleared before each test and again between the rows of
 * a table.
 */
#include "functions/DebugOutput.h"

#include "ValueCalls.h"

#include "runtime/diagnostics/Console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// show_debug_message and its array form, with every console write and debugger echo recorded.
class DebugOutput : public ValueCalls {
protected:
    // The recorders are emptied before the hooks are installed, and standard output is turned off
    // to keep the messages out of the test log.
    void SetUp() override {
        ValueCalls::SetUp();
        Function_DebugOutput_Init();
        writes().clear();
        echoes().clear();
        Console_SetStdoutEnabled(false);
        Console_SetOutputCallback([](const char* text) { writes().emplace_back(text); });
        Debug_DebuggerEcho = [](const char* text) { echoes().emplace_back(text); };
    }
    // Unhooks both outlets before the base is torn down, so that later output does not reach the
    // recorders.
    void TearDown() override {
        Debug_DebuggerEcho = nullptr;
        Console_SetOutputCallback(nullptr);
        Console_SetStdoutEnabled(true);
        ValueCalls::TearDown();
    }

    // A static function, because the hooks are lambdas that capture nothing and so cannot reach a
    // member of the fixture.
    static std::vector<std::string>& writes() {
        static std::vector<std::string> written;
        return written;
    }
    static std::vector<std::string>& echoes() {
        static std::vector<std::string> echoed;
        return echoed;
    }
};

TEST_F(DebugOutput, EveryNameIsRegisteredOnceWithItsCount) {
    const Registration expected[] = {{"show_debug_message", -1}, {"show_debug_message_ext", 2}};
    ExpectRegisteredOnceInOrder(expected);
}

// A string alone is printed as it stands, with {0} left in it; placeholders are filled once more
// arguments follow. When the first argument is no string, the rest are dropped. Strings inside an
// array are shown in quotes.
TEST_F(DebugOutput, MessagesAreValuesOrFormatsWithPlaceholders) {
    const struct {
        const char* what;
        std::vector<RValue> args;
        const char* line;
    } cases[] = {
        {"a string alone", {StringValue("plain {0}")}, "plain {0}\n"},
        {"a format with a number and a string", {StringValue("{0} and {1}"), RealValue(1), StringValue("two")}, "1 and two\n"},
        {"two numbers: the first alone", {RealValue(5), RealValue(6)}, "5\n"},
        {"a fraction", {RealValue(0.25)}, "0.25\n"},
        {"an array", {Array({RealValue(1), StringValue("a")})}, "[ 1,\"a\" ]\n"},
    };
    for (const auto& c : cases) {
        writes().clear();
        echoes().clear();
        CallWith("show_debug_message", c.args);
        EXPECT_EQ(writes(), std::vector<std::string>{c.line}) << c.what;
        // Takes the expected line without its last character, since the echo carries no line end.
        EXPECT_EQ(echoes(), std::vector<std::string>{std::string(c.line, std::string(c.line).size() - 1)}) << c.what;
    }
    writes().clear();
    CallWith("show_debug_message", {});
    EXPECT_TRUE(writes().empty()) << "no argument, no line";
}

TEST_F(DebugOutput, LongMessagesReachTheConsoleInPiecesOfOneLine) {
    std::string text;
    // The alphabet repeats every 26 letters and a piece has 1023, so the second piece starts with
    // j and not a. Pieces that are swapped or repeated therefore spoil the joined text.
    for (int i = 0; i < 3000; ++i) text.push_back(char('a' + i % 26));
    CallWith("show_debug_message", {StringValue(text.c_str())});
    ASSERT_EQ(writes().size(), 3u);
    EXPECT_EQ(writes()[0].size(), 1023u);
    EXPECT_EQ(writes()[1].size(), 1023u);
    EXPECT_EQ(writes()[2].size(), 955u) << "954 bytes and the line end";
    EXPECT_EQ(writes()[0] + writes()[1] + writes()[2], text + "\n");
    EXPECT_EQ(echoes(), std::vector<std::string>{text}) << "the debugger gets the whole text";

    // Up to 1024 characters go out in one write, with the line end on top. Longer texts are cut
    // every 1023: 2046 fills two pieces exactly, and 2047 needs a third for its last character.
    // The line end never costs a piece of its own.
    const struct {
        size_t length;
        size_t pieces;
    } edges[] = {{1024, 1}, {1025, 2}, {2046, 2}, {2047, 3}};
    for (const auto& edge : edges) {
        writes().clear();
        CallWith("show_debug_message", {StringValue(std::string(edge.length, 'x').c_str())});
        EXPECT_EQ(writes().size(), edge.pieces) << edge.length;
        // Asking an empty list for its last element is undefined, so that case is turned into a
        // plain mismatch.
        EXPECT_EQ(writes().empty() ? 0 : writes().back().back(), '\n') << edge.length;
    }
}

// The numbers in the format are positions in the array, so {1} is b and {0} is 1. Misuse is
// reported under the name string_build_ext, not under the name that was called.
TEST_F(DebugOutput, TheArrayFormChecksItsArgumentsFirst) {
    CallWith("show_debug_message_ext", {StringValue("{1}-{0}"), Array({RealValue(1), StringValue("b")})});
    EXPECT_EQ(writes(), std::vector<std::string>{"b-1\n"});

    const struct {
        std::vector<RValue> args;
        const char* report;
    } misuses[] = {
        {{RealValue(3), Array({RealValue(1)})}, "string_build_ext :: argument 0 is not a string"},
        {{StringValue("{0}"), RealValue(1)}, "string_build_ext :: argument 1 is not an array"},
    };
    for (const auto& misuse : misuses) {
        // Opened anew for each row, so a report from one misuse is not counted with the next.
        ReportCapture capture;
        CallWith("show_debug_message_ext", misuse.args);
        ExpectOnlyReport(capture, misuse.report);
    }
}

}  // namespace
