/*
 * Follows text from a console's printf-style Output to standard output, a log file and a callback.
 * The debug console and the startup log write to one file and the release console to another,
 * while switches for standard output, the startup log and the game data version change the routes.
 * These settings are global, so the fixture resets most of them after each test. The last tests
 * cover a console that discards everything and one that collects its text in a growing buffer.
 */
#include "runtime/diagnostics/Console.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Binary mode keeps CR and LF as written. A missing file reads as an empty string, the same as an
// empty one.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string s_callbackText;
void RecordLine(const char* text) { s_callbackText += text; }

// Both log files in the test's temporary folder; every setting is back at its default afterwards.
class ConsoleRouting : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name in the path keeps the tests from sharing files.
        const std::string base = ::testing::TempDir() + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        debugFile = base + ".debug.log";
        outputFile = base + ".output.log";
        // Output is appended, so leftovers of an earlier run would spoil the comparison.
        RemoveFiles();
        Console_SetLogFile(ConsoleLog::DebugOutput, debugFile.c_str());
        Console_SetLogFile(ConsoleLog::Output, outputFile.c_str());
        s_callbackText.clear();
    }
    void TearDown() override {
        // The logs are detached before their files are removed.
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
        // Both files are appended to, so each row starts without them.
        RemoveFiles();
        ::testing::internal::CaptureStdout();
        c.console->Output("%s of %d%%\n", "first", 100);
        // The percent sign arrives in an argument and must come out untouched, so the finished
        // line must not be used as a format again.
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
    // Turning off standard output leaves the log file route working.
    g_ReleaseConsole->Output("quiet\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(ReadFile(outputFile), "quiet\n");
}

TEST_F(ConsoleRouting, CallbackReceivesTheFormattedLine) {
    Console_SetOutputCallback(RecordLine);
    ::testing::internal::CaptureStdout();
    // The callback gets the finished text, not the format. Capturing standard output here just
    // keeps the test run quiet.
    g_DebugConsole->Output("value %d\n", 7);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(s_callbackText, "value 7\n");
}

// Older game data prints to standard output straight from the format; everything else takes the
// line cut to its buffer.
TEST_F(ConsoleRouting, LongLineIsCut) {
    const std::string longText(5000, 'x');
    for (bool version2 : {false, true}) {
        SCOPED_TRACE(version2 ? "newer game data" : "older game data");
        RemoveFiles();
        Console_SetGameDataVersion2(version2);
        ::testing::internal::CaptureStdout();
        g_DebugConsole->Output("%s", longText.c_str());
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), version2 ? longText.substr(0, 4095) : longText);
        EXPECT_EQ(ReadFile(debugFile), longText.substr(0, 4095));
    }
    // TearDown does not reset the game data version, so each test that switches it on also
    // switches it off.
    Console_SetGameDataVersion2(false);
}

TEST_F(ConsoleRouting, NullFormatWritesNothing) {
    Console_SetOutputCallback(RecordLine);
    const char* noFormat = nullptr;
    ::testing::internal::CaptureStdout();
    // A null format is what this test is about; no literal can stand for it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
    EXPECT_EQ(g_DebugConsole->Output(noFormat), 0);
#pragma GCC diagnostic pop
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // A null format must stop before any of the three routes is reached, and the call returns 0.
    EXPECT_EQ(s_callbackText, "");
    EXPECT_EQ(ReadFile(debugFile), "");
}

TEST_F(ConsoleRouting, StartupLogIsSilentUntilSwitchedOn) {
    ::testing::internal::CaptureStdout();
    // Text logged while the switch is off is dropped, not held back: after switching on, just the
    // second line appears.
    StartupLog->Output("hidden\n");
    Console_SetStartupLogEnabled(true);
    StartupLog->Output("shown\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "shown\n");
    EXPECT_EQ(ReadFile(debugFile), "shown\n");
    EXPECT_EQ(ReadFile(outputFile), "");
}

TEST(DummyConsole, HasNoEffect) {
    DummyConsole console;
    ::testing::internal::CaptureStdout();
    // The return value is 0 even though the formatted text would be 8 characters long.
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
        // Each piece starts with its own offset in the text, so a lost, repeated or misplaced
        // piece shows in the final comparison.
        const std::string numbered = std::to_string(expected.size()) + piece;
        EXPECT_EQ(console.Output("%s", numbered.c_str()), static_cast<int>(numbered.size()));
        expected += numbered;
        // A firstGrowth of 0 means the buffer has not grown yet, so just the first change of
        // capacity is recorded, along with the piece that caused it.
        if (!firstGrowth && console.capacity != 102400) {
            firstGrowth = console.capacity;
            firstGrownPiece = static_cast<int32_t>(numbered.size());
        }
        // Strictly less, because the terminating zero needs a byte too.
        ASSERT_LT(expected.size(), static_cast<size_t>(console.capacity));
    }
    EXPECT_EQ(console.text, expected);
    // A piece of 1006 bytes, for example, takes the capacity to 102400 + 1006 + 1024 = 104430.
    EXPECT_EQ(firstGrowth, 102400 + firstGrownPiece + 1024);
}

// Newer game data folds CR LF and LF CR into LF on standard output; the file keeps the text.
TEST_F(ConsoleRouting, NewerGameDataFoldsLineEndPairsOnStandardOutput) {
    Console_SetGameDataVersion2(true);
    ::testing::internal::CaptureStdout();
    // Holds both mixed pairs and a doubled LF. The doubled LF is a real empty line and must
    // survive the folding.
    g_DebugConsole->Output("one\r\ntwo\n\rthree\n\nfour %d%%\n", 5);
    const std::string out = ::testing::internal::GetCapturedStdout();
    Console_SetGameDataVersion2(false);
    EXPECT_EQ(out, "one\ntwo\nthree\n\nfour 5%\n");
    EXPECT_EQ(ReadFile(debugFile), "one\r\ntwo\n\rthree\n\nfour 5%\n");
}

TEST_F(ConsoleRouting, WithoutEitherOptionNoFileIsWritten) {
    // SetUp has already named both files, so the names are taken away again here.
    Console_SetLogFile(ConsoleLog::DebugOutput, nullptr);
    Console_SetLogFile(ConsoleLog::Output, nullptr);
    ::testing::internal::CaptureStdout();
    g_DebugConsole->Output("debug\n");
    g_ReleaseConsole->Output("release\n");
    ::testing::internal::GetCapturedStdout();
    // Tries to open the file because ReadFile could not tell a missing file from an empty one.
    EXPECT_FALSE(std::ifstream(debugFile).good());
    EXPECT_FALSE(std::ifstream(outputFile).good());
}

// Four threads log at once: every line reaches the file whole, and the hook is never entered by
// two of them together.
std::atomic<int> s_inHook{0};
std::atomic<bool> s_hookOverlapped{false};
void ExclusiveHook(const char*) {
    // fetch_add returns the count from before the call, so anything but zero means another thread
    // is still inside.
    if (s_inHook.fetch_add(1) != 0) s_hookOverlapped = true;
    // Giving up the time slice inside the hook makes an overlap more likely to show if calls are
    // not kept apart.
    std::this_thread::yield();
    s_inHook.fetch_sub(1);
}

TEST_F(ConsoleRouting, LinesOfFourThreadsArriveWhole) {
    Console_SetStdoutEnabled(false);
    Console_SetGameDataVersion2(true);
    Console_SetOutputCallback(ExclusiveHook);
    constexpr int kLines = 200;
    const std::string body(300, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is copied because the loop goes on changing it. The text can be shared
        // by reference, since the threads are joined before it goes away.
        threads.emplace_back([t, &body] {
            for (int i = 0; i < kLines; ++i) g_DebugConsole->Output("thread %d line %d %s end\n", t, i, body.c_str());
        });
    }
    // All writers must be finished before the overlap flag and the file are read.
    for (std::thread& thread : threads) thread.join();
    Console_SetGameDataVersion2(false);
    EXPECT_FALSE(s_hookOverlapped);
    std::istringstream lines(ReadFile(debugFile));
    int count = 0;
    // Lines of different threads may come in any order, so each is rebuilt from the two numbers it
    // carries and compared whole. The total of 800 then shows that none is missing.
    for (std::string line; std::getline(lines, line); ++count) {
        int thread = -1, number = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &thread, &number), 2) << line;
        const std::string expected = "thread " + std::to_string(thread) + " line " + std::to_string(number) + " " + body + " end";
        ASSERT_EQ(line, expected);
    }
    EXPECT_EQ(count, 4 * kLines);
}

TEST(TErrStreamConsole, LongPieceIsCutTo16383Bytes) {
    TErrStreamConsole console;
    const std::string longPiece(20000, 'L');
    // The result is the number of bytes kept, not the 20000 that the format would have produced.
    EXPECT_EQ(console.Output("%s", longPiece.c_str()), 16383);
    EXPECT_EQ(console.text, longPiece.substr(0, 16383));
}

TEST(TErrStreamConsole, ZeroAtTheStartClearsIt) {
    TErrStreamConsole console;
    console.Output("frame %d\n", 1);
    // A caller empties the stream by writing a zero into its first byte. The next Output must then
    // start at the front and not behind the 8 characters it wrote before.
    console.text[0] = '\0';
    console.Output("frame %d\n", 2);
    EXPECT_STREQ(console.text, "frame 2\n");
}

}  // namespace
