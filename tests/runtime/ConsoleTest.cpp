/*
 * Checks where console text ends up: standard output, one of two log files, a callback, or a
 * growing buffer in memory. The routing tests share a fixture, because the log paths, switches and
 * callback are global settings that would otherwise leak from one test into the next. Each one
 * captures standard output around its calls and then compares that capture, the files and the
 * callback text with the expected line. The in-memory console needs no fixture, since its state
 * lives in the object.
 */
#include "runtime/diagnostics/Console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A file that does not exist reads as an empty string, so a log that was never created compares
// equal to "". Binary mode keeps line ends as written.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The callback is a plain function and carries no context, so its text collects here; SetUp
// empties it for each test.
std::string s_callbackText;
void RecordLine(const char* text) { s_callbackText += text; }

// Both log files in the test's temporary folder; every setting is back at its default afterwards.
class ConsoleRouting : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string base = ::testing::TempDir() + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        debugFile = base + ".debug.log";
        outputFile = base + ".output.log";
        // The consoles append, so logs left by an interrupted run would show up in the comparison.
        RemoveFiles();
        Console_SetLogFile(ConsoleLog::DebugOutput, debugFile.c_str());
        Console_SetLogFile(ConsoleLog::Output, outputFile.c_str());
        s_callbackText.clear();
    }
    void TearDown() override {
        // Logging is detached before the files are removed, so that no later output creates them
        // again.
        Console_SetLogFile(ConsoleLog::DebugOutput, nullptr);
        Console_SetLogFile(ConsoleLog::Output, nullptr);
        Console_SetStdoutEnabled(true);
        Console_SetOutputCallback(nullptr);
        Console_SetStartupLogEnabled(false);
        RemoveFiles();
    }
    void RemoveFiles() {
        std::remove(debugFile.c_str());
        std::remove(outputFile.c_str());
    }
    std::string debugFile, outputFile;
};

TEST_F(ConsoleRouting, EachConsoleAppendsToItsOwnFileAndStandardOutput) {
    const struct {
        const char* name;
        tagIConsole* console;
        bool toDebugFile;
    } cases[] = {{"debug", g_DebugConsole, true}, {"release", g_ReleaseConsole, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log paths stay set while the files vanish, so the next Output has to create its file
        // anew.
        RemoveFiles();
        ::testing::internal::CaptureStdout();
        c.console->Output("%s of %d%%\n", "first", 100);
        // The percent sign arrives as an argument, not in the format, and must come through
        // unchanged.
        c.console->Output("%s\n", "second 50% literal");
        const std::string lines = "first of 100%\nsecond 50% literal\n";
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), lines);
        EXPECT_EQ(ReadFile(debugFile), c.toDebugFile ? lines : "");
        EXPECT_EQ(ReadFile(outputFile), c.toDebugFile ? "" : lines);
    }
}

TEST_F(ConsoleRouting, StandardOutputCanBeTurnedOff) {
    Console_SetStdoutEnabled(false);
    ::testing::internal::CaptureStdout();
    g_ReleaseConsole->Output("quiet\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(ReadFile(outputFile), "quiet\n");
}

TEST_F(ConsoleRouting, CallbackReceivesTheFormattedLine) {
    Console_SetOutputCallback(RecordLine);
    ::testing::internal::CaptureStdout();
    g_DebugConsole->Output("value %d\n", 7);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(s_callbackText, "value 7\n");
}

TEST_F(ConsoleRouting, LongLineIsCut) {
    const std::string longText(5000, 'x');
    ::testing::internal::CaptureStdout();
    g_DebugConsole->Output("%s", longText.c_str());
    // Of 5000 characters 4095 are kept, and the other 905 are dropped rather than written as a
    // second piece. The file gets the same cut.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), longText.substr(0, 4095));
    EXPECT_EQ(ReadFile(debugFile), longText.substr(0, 4095));
}

TEST_F(ConsoleRouting, NullFormatWritesNothing) {
    Console_SetOutputCallback(RecordLine);
    const char* noFormat = nullptr;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(g_DebugConsole->Output(noFormat), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(s_callbackText, "");
    EXPECT_EQ(ReadFile(debugFile), "");
}

TEST_F(ConsoleRouting, StartupLogIsSilentUntilSwitchedOn) {
    ::testing::internal::CaptureStdout();
    StartupLog->Output("hidden\n");
    Console_SetStartupLogEnabled(true);
    StartupLog->Output("shown\n");
    // The hidden line is discarded, not held back and written once the log is switched on.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "shown\n");
    EXPECT_EQ(ReadFile(debugFile), "shown\n");
    EXPECT_EQ(ReadFile(outputFile), "");
}

TEST(DummyConsole, HasNoEffect) {
    DummyConsole console;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(console.Output("%s\n", "nothing"), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(console.IsConsole());
}

TEST(TErrStreamConsole, StartsEmpty) {
    TErrStreamConsole console;
    EXPECT_STREQ(console.text, "");
    EXPECT_EQ(console.capacity, 102400);
}

TEST(TErrStreamConsole, GrowsByEachPiecePlus1024AndKeepsAllText) {
    TErrStreamConsole console;
    const std::string piece(1000, 'p');
    std::string expected;
    int32_t firstGrowth = 0, firstGrownPiece = 0;
    while (expected.size() < 250000) {
        // Starting each piece with its own offset makes a lost, repeated or misplaced piece
        // visible in the final comparison.
        const std::string numbered = std::to_string(expected.size()) + piece;
        EXPECT_EQ(console.Output("%s", numbered.c_str()), static_cast<int>(numbered.size()));
        expected += numbered;
        // Only the first change of capacity is recorded, with the length of the piece that caused
        // it.
        if (!firstGrowth && console.capacity != 102400) {
            firstGrowth = console.capacity;
            firstGrownPiece = static_cast<int32_t>(numbered.size());
        }
        // Strictly less, because the closing zero needs a byte as well.
        ASSERT_LT(expected.size(), static_cast<size_t>(console.capacity));
    }
    EXPECT_EQ(console.text, expected);
    // At offset 101493 a piece is 6 digits plus 1000 letters, and 101493 + 1006 no longer fits in
    // 102400. Growth caused by a piece of that length gives 102400 + 1006 + 1024 = 104430.
    EXPECT_EQ(firstGrowth, 102400 + firstGrownPiece + 1024);
}

TEST(TErrStreamConsole, LongPieceIsCutTo16383Bytes) {
    TErrStreamConsole console;
    const std::string longPiece(20000, 'L');
    // The result is the number of bytes stored, unlike vsnprintf, which would report the full
    // 20000.
    EXPECT_EQ(console.Output("%s", longPiece.c_str()), 16383);
    EXPECT_EQ(console.text, longPiece.substr(0, 16383));
}

TEST(TErrStreamConsole, ZeroAtTheStartClearsIt) {
    TErrStreamConsole console;
    console.Output("frame %d\n", 1);
    // Writing a zero into the first byte is enough to empty the console: the next Output appends
    // where the text ends, not at a remembered length.
    console.text[0] = '\0';
    console.Output("frame %d\n", 2);
    EXPECT_STREQ(console.text, "frame 2\n");
}

}  // namespace
