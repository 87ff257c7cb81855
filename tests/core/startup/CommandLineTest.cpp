/*
 * Feeds command lines, as one string or as ready tokens, to the parser and checks the globals it
 * fills: the kept argument list, g_GameFilePath and g_RunnerSettings. Where an ini text is
 * involved it is applied after the parse, on top of the same settings, because the result depends
 * on what the command line already chose. Messages are checked through a ReportCapture created
 * before the call it watches. The usage text is checked as a table, line by line.
 */
#include "core/startup/CommandLine.h"
#include "core/startup/OptionsIni.h"
#include "core/startup/RunnerSettings.h"
#include "data/files/IniFile.h"

#include "runtime/ReportCapture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// The owner holds the parsed file, so a caller keeps it in a local to apply it twice, or writes
// *Ini(...) inside a call, where the temporary lives until that call has returned.
IniFileOwner Ini(const char* text) {
    IniFileOwner ini(IniFile::CreateEmpty());
    ini->ParseText(text);
    return ini;
}

// Each test parses from a runner that found no "data.win" beside it.
class CommandLineTest : public ::testing::Test {
protected:
    // -debug depends on whether a game file is known, so a path left over from an earlier test
    // would change results here.
    void SetUp() override { g_GameFilePath.clear(); }
    void TearDown() override { Runner_ParseCommandLine(nullptr); }
};

TEST_F(CommandLineTest, TokensKeepQuotedSpacesAndDropTheQuotes) {
    struct Case {
        const char* commandLine;
        std::vector<std::string> tokens;
    };
    // White space and control characters split tokens only outside quotes. A quote in mid-token
    // does not end it, so a"b c"d is the single token "ab cd", and an empty pair of quotes still
    // makes a token. In "\x01-b" the dash ends the hex escape; a hex digit in its place would
    // become part of the character.
    const Case cases[] = {
        {"runner -game \"/my games/data.win\"", {"runner", "-game", "/my games/data.win"}},
        {"runner -game /my games/data.win", {"runner", "-game", "/my", "games/data.win"}},
        {"  \t-a\x01-b  ", {"-a", "-b"}},
        {"a\"b c\"d", {"ab cd"}},
        {"x \"\" y", {"x", "", "y"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        Runner_ParseCommandLine(c.commandLine);
        EXPECT_EQ(CommandLine_Arguments(), c.tokens) << c.commandLine;
    }
}

TEST_F(CommandLineTest, QuotedGamePathKeepsItsSpaces) {
    Runner_ParseCommandLine("runner -game \"/my games/data.win\"");
    EXPECT_EQ(g_GameFilePath, "/my games/data.win");
    // Unquoted, the path splits at its space: -game takes just the next token, "/my", and
    // "games/data.win" is left as a stray that sets nothing.
    Runner_ParseCommandLine("runner -game /my games/data.win");
    EXPECT_EQ(g_GameFilePath, "/my");
}

TEST_F(CommandLineTest, LongTokensAreCutAndTheListStopsAtItsSize) {
    // The option sits at index 149, beyond what the list keeps, so it can take effect only if
    // parsing walks the tokens given and not the shortened list.
    std::vector<std::string> tokens(150, "t");
    tokens[0] = std::string(5000, 'a');
    tokens[149] = "-noaudio";
    Runner_ParseArguments(tokens);
    // This must stop the test on failure, since the next line indexes the list and an empty one
    // has no element 0.
    ASSERT_EQ(CommandLine_Arguments().size(), COMMANDLINE_ARGUMENTS_MAX);
    EXPECT_EQ(CommandLine_Arguments()[0].size(), COMMANDLINE_TOKEN_MAX);
    EXPECT_TRUE(g_RunnerSettings.noAudio) << "tokens past the list are still parsed";
}

TEST_F(CommandLineTest, OptionsSetTheirSettings) {
    // The options here take no value, one or two. -profiledump uses up both "dump.txt" and "7", so
    // the 7 is not a stray; "unknown" has no dash and sets nothing.
    Runner_ParseArguments({"runner", "-noerrors", "-inawindow", "-sleepmargin", "4", "-monitor", "2", "-exit",
                           "/b.win", "-audiodebug", "-oldexec", "-profiledump", "dump.txt", "7", "unknown"});
    const RunnerSettings& s = g_RunnerSettings;
    EXPECT_FALSE(s.showErrors);
    EXPECT_TRUE(s.inAWindow);
    EXPECT_EQ(s.sleepMargin, 4);
    EXPECT_TRUE(s.sleepMarginGiven);
    EXPECT_EQ(s.monitorMode, RunnerSettings::MONITOR_INDEX);
    EXPECT_EQ(s.monitorIndex, 2);
    EXPECT_EQ(s.exitGameFile, "/b.win");
    // Compared as a whole rather than by bit, so an additional overlay flag would fail the test.
    EXPECT_EQ(s.debugOverlayFlags, RunnerSettings::DEBUG_OVERLAY_AUDIO);
    EXPECT_FALSE(s.newExecutionPath);
    EXPECT_EQ(s.profileDumpFile, "dump.txt");
    EXPECT_EQ(s.profileDumpNumber, 7);

    Runner_ParseArguments({"-monitor", "span"});
    EXPECT_EQ(g_RunnerSettings.monitorMode, RunnerSettings::MONITOR_SPAN);
    EXPECT_TRUE(g_RunnerSettings.showErrors) << "every parse starts from the defaults";
}

TEST_F(CommandLineTest, HeadlessTurnsOffTheCollectorAndAsksForDumps) {
    // The order matters: -headless drops the full dump asked for before it and leaves a plain one.
    // With -headless first, as the crash dump tests pass them, -fullminidump still gives the full
    // report.
    Runner_ParseArguments({"-fullminidump", "-headless"});
    EXPECT_TRUE(g_RunnerSettings.headless);
    EXPECT_TRUE(g_RunnerSettings.minidump);
    EXPECT_FALSE(g_RunnerSettings.fullMinidump);
    EXPECT_FALSE(g_RunnerSettings.garbageCollectorEnabled);
}

TEST_F(CommandLineTest, OptionWithoutItsArgumentGetsAnEmptyOne) {
    // The last -game has no value after it. It stores an empty path over "/a.win" instead of
    // leaving the earlier one in place.
    Runner_ParseArguments({"-game", "/a.win", "-game"});
    EXPECT_EQ(g_GameFilePath, "");
}

TEST_F(CommandLineTest, NumbersSaturateAtThirtyTwoBits) {
    // 99999999999 needs 37 bits. Cut to its low 32 bits it would read as 1215752191, so the
    // expected 2147483647 shows that the value is clamped.
    Runner_ParseArguments({"-sleepmargin", "99999999999"});
    EXPECT_EQ(g_RunnerSettings.sleepMargin, INT32_MAX);
    Runner_ParseArguments({"-sleepmargin", "-99999999999"});
    EXPECT_EQ(g_RunnerSettings.sleepMargin, INT32_MIN);
    Runner_ParseArguments({"-sleepmargin", "abc"});
    EXPECT_EQ(g_RunnerSettings.sleepMargin, 0);
}

TEST_F(CommandLineTest, DebugOnlyWithoutAKnownGameFile) {
    Runner_ParseArguments({"-debug"});
    EXPECT_TRUE(g_RunnerSettings.debugMode);
    EXPECT_EQ(g_RunnerSettings.debugOverlayFlags, RunnerSettings::DEBUG_OVERLAY_DEFAULT);

    // With the path empty again, only the -game in the next line can make a game file known. It
    // comes before -debug, so the path is already set when -debug is read.
    g_GameFilePath.clear();
    Runner_ParseArguments({"-game", "/a.win", "-debug"});
    EXPECT_FALSE(g_RunnerSettings.debugMode);
}

TEST_F(CommandLineTest, OptionsIniPathReplacesTheFileName) {
    // What follows the last slash or backslash is replaced, and the new name is joined with a
    // forward slash, which gives the mixed separators of the second case. A bare file name has no
    // folder and yields an empty path.
    EXPECT_EQ(OptionsIni_PathFor("/games/x/data.win"), "/games/x/options.ini");
    EXPECT_EQ(OptionsIni_PathFor("C:\\games\\data.win"), "C:\\games/options.ini");
    EXPECT_EQ(OptionsIni_PathFor("data.win"), "");
}

TEST_F(CommandLineTest, CommandLineSleepMarginWinsOverTheIni) {
    const IniFileOwner ini = Ini("[Windows]\nSleepMargin=20\n");
    // The 4 given here holds against the 20 of the ini. The empty parse further down forgets it,
    // and then the same ini gets through.
    Runner_ParseArguments({"-sleepmargin", "4"});
    Runner_ApplyOptionsIni(*ini);
    EXPECT_EQ(g_RunnerSettings.sleepMargin, 4);

    Runner_ParseArguments({});
    Runner_ApplyOptionsIni(*ini);
    EXPECT_EQ(g_RunnerSettings.sleepMargin, 20);
    // No parse comes before this one: a margin from an ini does not count as given, so a second
    // ini may replace the 20. Its -3 is raised to 0, while a negative margin on the command line
    // is kept.
    Runner_ApplyOptionsIni(*Ini("[Windows]\nSleepMargin=-3\n"));
    EXPECT_EQ(g_RunnerSettings.sleepMargin, 0);
}

TEST_F(CommandLineTest, IniDefaultKeys) {
    Runner_ParseArguments({});
    // A number other than zero counts as set, so the 3 is stored as 1. Debug=1 turns on the
    // default overlay along with debug mode, as -debug does.
    Runner_ApplyOptionsIni(*Ini("[DEFAULT]\nOrientLandscape=True\nOrientPortrait=true\nOrientPortraitFlipped=3\n"
                                   "OrientLandscapeFlipped=False\nDebug=1\nTrace=0\n[default]\nTrace=1\n"));
    const RunnerSettings& s = g_RunnerSettings;
    EXPECT_EQ(s.orientLandscape, 1);
    EXPECT_EQ(s.orientPortrait, 0) << "lower-case true is neither True nor False";
    EXPECT_EQ(s.orientPortraitFlipped, 1);
    EXPECT_EQ(s.orientLandscapeFlipped, 0);
    EXPECT_TRUE(s.debugMode);
    EXPECT_EQ(s.debugOverlayFlags, RunnerSettings::DEBUG_OVERLAY_DEFAULT);
    EXPECT_FALSE(s.trace) << "section names match exactly";
}

TEST_F(CommandLineTest, IniVertexBufferMethodUnlessTheCommandLineChose) {
    const IniFileOwner ini = Ini("[Windows]\nVertexBufferMethod=2\nAlternateSyncMethod=1\n");
    Runner_ParseArguments({});
    Runner_ApplyOptionsIni(*ini);
    EXPECT_FALSE(g_RunnerSettings.singleVertexBuffer);
    EXPECT_TRUE(g_RunnerSettings.noVertexBuffer);
    EXPECT_TRUE(g_RunnerSettings.manualVsync);

    // -multivb has already settled how vertex buffers are used, so method 2 of the same ini no
    // longer sets noVertexBuffer.
    Runner_ParseArguments({"-multivb"});
    Runner_ApplyOptionsIni(*ini);
    EXPECT_FALSE(g_RunnerSettings.noVertexBuffer);
}

TEST_F(CommandLineTest, EverySectionNamingAnInitialisationLibraryIsCalledInListOrder) {
    ReportCapture capture;
    // Neither library can be loaded, so each attempt leaves one line and the order of the lines is
    // the order of the calls. The repeated [second] header adds no further attempt.
    Runner_ApplyOptionsIni(*Ini("[first]\nPreGraphicsInitFile=one.so\n[second]\nPreGraphicsInitFile=two.so\n"
                               "[second]\nPreGraphicsInitArg=x\n"));
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"Failed to initialized extension, tried files: two.so.\n",
                                                         "Failed to initialized extension, tried files: one.so.\n"}))
        << "each section by its own keys, newest first";
}

// Every refusal of the command line says in one line what it refused and why; a value the C
// library's reading still takes is kept, as the option always did.
TEST_F(CommandLineTest, RefusalsNameTheOptionAndTheFault) {
    // The parent folder does not exist, so opening the file fails whatever rights the test runs
    // with.
    const std::string unwritable = "/nonexistent-folder/log.txt";
    struct Case {
        std::vector<std::string> tokens;
        std::vector<std::string> lines;
        bool valueMissing;
    };
    // "stray" has no leading dash and so raises no message, unlike -foo. The -5 row is reported
    // and still stored as -5. The last row holds valid values and must stay silent.
    const Case cases[] = {
        {{"runner", "-foo", "stray", "-noaudio"}, {"Unknown option -foo ignored (runner --help lists the options)\n"}, false},
        {{"-sleepmargin", "abc"}, {"-sleepmargin: \"abc\" is not a whole number of milliseconds; taken as 0\n"}, false},
        {{"-sleepmargin", "-5"}, {"-sleepmargin: \"-5\" is not a whole number of milliseconds; taken as -5\n"}, false},
        {{"-sleepmargin", "99999999999"},
         {"-sleepmargin: \"99999999999\" is not a whole number of milliseconds; taken as 2147483647\n"}, false},
        {{"-monitor", "left"}, {"-monitor: \"left\" is not span, main or a monitor number; taken as 0\n"}, false},
        {{"-profiledump", "p.txt", "x"}, {"-profiledump: \"x\" is not a whole number; taken as 0\n"}, false},
        {{"-output", unwritable}, {"-output: cannot write " + unwritable + "; its lines go to the console only\n"}, false},
        {{"-noaudio", "-record"}, {"-record needs a value. Usage: runner -game <data file> [options]\n"}, true},
        {{"-sleepmargin", "4", "-monitor", "2", "-monitor", "span"}, {}, false},
    };
    for (const Case& c : cases) {
        ReportCapture capture;
        Runner_ParseArguments(c.tokens);
        EXPECT_EQ(capture.Lines(), c.lines) << c.tokens.back();
        EXPECT_EQ(g_RunnerSettings.valueMissing, c.valueMissing) << c.tokens.back();
        EXPECT_FALSE(g_RunnerSettings.usageAsked);
    }
}

TEST_F(CommandLineTest, HelpAsksForTheUsageWhichListsEveryOption) {
    for (const char* help : {"-h", "--help"}) {
        ReportCapture capture;
        Runner_ParseArguments({"runner", help});
        EXPECT_TRUE(g_RunnerSettings.usageAsked) << help;
        EXPECT_TRUE(capture.Lines().empty()) << help;
    }
    const std::string usage = CommandLine_Usage();
    // The two spaces on either side tie the match to the option column, placeholders included, so
    // a mention of the option within another line's description does not count.
    for (const char* option : {"  -game <data file>  ", "  -profiledump <file> <number>  ", "  -headless  ",
                               "  -monitor <span|main|n>  "}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    // Every option's line says what it does, in one column after the option and its values.
    std::istringstream lines(usage);
    std::string line;
    // Two heading lines come before the options; from the third line on, each must be an option.
    std::getline(lines, line);
    std::getline(lines, line);
    size_t column = 0, options = 0;
    while (std::getline(lines, line)) {
        ++options;
        const size_t meaning = line.find_first_not_of(' ', line.find("  ", 2));
        ASSERT_TRUE(line.starts_with("  -") && meaning != std::string::npos) << line;
        // Zero means no column is known yet; it cannot be a real one, since each line starts with
        // an indent.
        if (column == 0) column = meaning;
        EXPECT_EQ(meaning, column) << line;
    }
    // Without a minimum count, an empty listing would pass the loop unchecked.
    EXPECT_GT(options, 30u);
}

// -record and -playback each keep their own file, whichever comes last.
TEST_F(CommandLineTest, RecordAndPlaybackKeepTheirOwnFiles) {
    Runner_ParseArguments({"-playback", "in.rec", "-record", "out.rec"});
    EXPECT_EQ(g_RunnerSettings.playbackFile, "in.rec");
    EXPECT_EQ(g_RunnerSettings.recordFile, "out.rec");
    EXPECT_TRUE(g_RunnerSettings.playback && g_RunnerSettings.record);
}

}  // namespace
