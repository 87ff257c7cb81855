/*
 * Turns the process's arguments into runner settings. A parse resets g_RunnerSettings, stores the
 * tokens as the parameter list, then walks them from left to right and looks each one up in a
 * table whose rows hold the usage text and a small function that writes the setting. The usage
 * text also decides how many values an option takes, so help and parsing stay in step. When the
 * walk is over, the log-file settings it gathered are handed to the consoles. Rows act as they are
 * met, so order matters where two options write the same setting and where -debug looks at
 * g_GameFilePath.
 */
#include "core/startup/CommandLine.h"

#include "core/variables/DecimalText.h"
#include "core/startup/RunnerSettings.h"
#include "core/services/Simulation.h"
#include "data/files/LoadSave.h"
#include "data/files/Parameters.h"
#include "runtime/diagnostics/Console.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

using Args = const std::string*;

// The overlay flags are assigned, not combined: an -audiodebug that follows -debug adds its bit to
// the default set.
void TurnDebugOn() {
    g_RunnerSettings.debugMode = true;
    g_RunnerSettings.debugOverlayFlags = RunnerSettings::DEBUG_OVERLAY_DEFAULT;
    Physics_EnableAssertReports();
}

// What a number option means: digits only, within 32 bits.
bool IsWholeNumber(const std::string& text) {
    // Ten digits is the length of INT32_MAX, 2147483647, and limiting the length first keeps stoll
    // from throwing on a huge number. "2147483648" passes this line and is refused by the next; a
    // sign, a blank or a decimal point is refused here.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    return std::stoll(text) <= INT32_MAX;
}

// Any other value still gets the C library's reading, as the setting always has, and a line that
// says so; an empty one is a missing value, which the parse names itself.
int32_t ReadNumber(const char* option, const std::string& value, const char* meaning) {
    // The conversion happens first and its result is returned either way; the check only decides
    // whether a line is printed. A value such as "12ms" is therefore reported but still used as
    // DecimalText_ToInt32 reads it.
    const int32_t number = DecimalText_ToInt32(value.c_str());
    if (!value.empty() && !IsWholeNumber(value)) {
        g_ReleaseConsole->Output("%s: \"%s\" is not %s; taken as %d\n", option, value.c_str(), meaning, int(number));
    }
    return number;
}

// Any value but the two words counts as an index: "2" gives MONITOR_INDEX with monitorIndex 2. The
// empty text of a missing value takes that branch too, without a second message. The words leave
// monitorIndex as it was.
void SetMonitor(const std::string& value) {
    RunnerSettings& s = g_RunnerSettings;
    if (value == "span") {
        s.monitorMode = RunnerSettings::MONITOR_SPAN;
    } else if (value == "main") {
        s.monitorMode = RunnerSettings::MONITOR_MAIN;
    } else {
        s.monitorMode = RunnerSettings::MONITOR_INDEX;
        s.monitorIndex = ReadNumber("-monitor", value, "span, main or a monitor number");
    }
}

// One row serves both the parse and the usage. The function is a plain pointer, so the table's
// lambdas cannot capture anything and reach the settings through S(). args points at
// kMostArguments strings, of which a row may count on no more than its usage text names.
struct CommandLineOption {
    const char* name;
    const char* arguments;  // as the usage shows them; empty for none
    const char* meaning;    // one line of the usage
    void (*apply)(Args args);
};

RunnerSettings& S() { return g_RunnerSettings; }  // keeps the option table one row per option

// Options that other runners take and this one has no use for are still accepted, so that launchers
// that pass them start the game; the usage says they do nothing.
const CommandLineOption kOptions[] = {
    // Only a runner started without any game file may be put into debug mode from here.
    {"-debug", "", "debug mode and its overlay, when no game file is known yet (no data.win beside the runner, no -game before it)",
     [](Args) { if (g_GameFilePath.empty()) TurnDebugOn(); }},
    {"-trace", "", "name every script and code entry as it runs, on the debug console", [](Args) { S().trace = true; }},
    {"-vmtrace", "", "accepted; does nothing here", [](Args) { S().vmTrace = true; }},
    {"-ext", "", "extension functions are not called", [](Args) { S().extensionsDisabled = true; }},
    {"-noerrors", "", "script errors go to the console only, never to the error dialog", [](Args) { S().showErrors = false; }},
    {"-oldexec", "", "accepted; does nothing here", [](Args) { S().newExecutionPath = false; }},
    {"-noaudio", "", "no sound device and no sound", [](Args) { S().noAudio = true; }},
    {"-inawindow", "", "start in a window even when the game asks for fullscreen", [](Args) { S().inAWindow = true; }},
    {"-minidump", "", "a fault prints the script call stack and writes a crash report",
     [](Args) { S().minidump = true; S().fullMinidump = false; }},
    {"-fullminidump", "", "as -minidump, and the report holds the process's memory map",
     [](Args) { S().minidump = true; S().fullMinidump = true; }},
    {"-outputdebugstring", "", "every console line also goes to standard error", [](Args) { S().outputDebugString = true; }},
    {"-minidumpdir", "<folder>", "the folder of the crash reports", [](Args a) { S().minidumpFolder = a[0]; }},
    {"-game", "<data file>", "the game's data file", [](Args a) { g_GameFilePath = a[0]; }},
    {"-exit", "<data file>", "after this game ends, run that one in the same process", [](Args a) { S().exitGameFile = a[0]; }},
    {"-dir", "<folder>", "accepted; does nothing here", [](Args a) { S().workingFolderOption = a[0]; }},
    {"-tvdebugpath", "<path>", "accepted; does nothing here (the debug-symbol file lies beside the data file)",
     [](Args a) { S().debugSymbolPathOption = a[0]; }},
    {"-record", "<file>", "write every frame's keyboard and mouse state to the file (never over another kind of file)",
     [](Args a) { S().record = true; S().recordFile = a[0]; }},
    {"-steam", "", "accepted; does nothing here", [](Args) { S().safeExternals = true; }},
    {"-software", "", "accepted; does nothing here", [](Args) { S().software = true; }},
    {"-intel", "", "accepted; does nothing here", [](Args) { S().intelA = true; S().intelB = true; }},
    {"-audiodebug", "", "open the debug overlay's audio window",
     [](Args) { S().debugOverlayFlags |= RunnerSettings::DEBUG_OVERLAY_AUDIO; }},
    {"-networkdebug", "", "accepted; does nothing here", [](Args) { S().networkDebug = true; }},
    {"-vanillaGFX", "", "accepted; does nothing here", [](Args) { S().vanillaGraphics = true; }},
    {"-playback", "<file>", "a file written by -record drives the input instead of the keyboard and mouse; wins over -record",
     [](Args a) { S().playback = true; S().playbackFile = a[0]; }},
    {"-output", "<file>", "the release console's lines also go to the file", [](Args a) { S().output = true; S().outputFile = a[0]; }},
    {"-debugoutput", "<file>", "the start-up log and the debug console, also to the file",
     [](Args a) { S().debugOutput = true; S().debugOutputFile = a[0]; }},
    {"-headless", "", "start up, run the game's global scripts and return without a frame; no dialogs",
     [](Args) {
         // Headless brings the short crash report with it and so overrides an earlier
         // -fullminidump; a -fullminidump later on the line wins again.
         S().headless = true;
         S().minidump = true;
         S().fullMinidump = false;
         S().garbageCollectorEnabled = false;
     }},
    {"-profiledump", "<file> <number>", "write the profiler's dump to the file, every <number> seconds",
     [](Args a) {
         // The values come in the order of the usage words. When "-profiledump out.txt" ends the
         // line, a[0] is "out.txt" and a[1] is empty.
         S().profileDumpFile = a[0];
         S().profileDumpNumber = ReadNumber("-profiledump", a[1], "a whole number");
     }},
    {"-sleepmargin", "<ms>", "the last milliseconds before a frame is due, slept in short slices that keep the window answering",
     [](Args a) {
         S().sleepMargin = ReadNumber("-sleepmargin", a[0], "a whole number of milliseconds");
         // Records that the option was present, so a margin equal to the default can be told from
         // none given.
         S().sleepMarginGiven = true;
     }},
    {"-multivb", "", "accepted; does nothing here", [](Args) { S().vertexBufferMethodGiven = true; S().singleVertexBuffer = false; }},
    {"-novb", "", "accepted; does nothing here", [](Args) { S().vertexBufferMethodGiven = true; S().noVertexBuffer = true; }},
    {"-compresstextures", "", "accepted; does nothing here", [](Args) { S().compressTextures = true; }},
    {"-manualvsync", "", "accepted; does nothing here", [](Args) { S().manualVsync = true; }},
    {"-nodirectinput", "", "read no controllers but the four fixed pads", [](Args) { S().noDirectInput = true; }},
    {"-runTest", "", "accepted; does nothing here", [](Args) { S().runTest = true; }},
    {"-wallpaper", "", "run as a live wallpaper, talking to its settings companion on this machine",
     [](Args) { S().wallpaper = true; }},
    {"-monitor", "<span|main|n>", "the display a live wallpaper covers: all, the main one or display n (from 0)",
     [](Args a) { SetMonitor(a[0]); }},
};

// The number of values an option takes: one per word of its usage text.
int ArgumentCount(const CommandLineOption& option) {
    int count = 0;
    for (const char* c = option.arguments; *c; ++c) count += *c == '<';
    return count;
}

// Size of the array handed to an apply function. The parse fills it by ArgumentCount without
// comparing the two, so a row with three values needs this raised first.
constexpr int kMostArguments = 2;

std::string Synopsis(const CommandLineOption& option) {
    return std::string(option.name) + (*option.arguments ? " " : "") + option.arguments;
}

// The whole token has to match, so "-game=x" finds no row and is treated as an unknown option.
const CommandLineOption* FindOption(const std::string& token) {
    for (const CommandLineOption& option : kOptions) {
        if (token == option.name) return &option;
    }
    return nullptr;
}

// Zero is left out because it ends the text. Bytes from 0x80 up lie above the range, so UTF-8
// letters stay inside a token.
bool IsSeparator(char c) { return static_cast<unsigned char>(c) >= 0x01 && static_cast<unsigned char>(c) <= 0x20; }

size_t SkipSeparators(size_t position, const char* text) {
    while (text[position] != '\0' && IsSeparator(text[position])) ++position;
    return position;
}

// A log file is opened for every line it gets; one that cannot be opened now is named once, and
// the console goes on without it.
void CheckLogFile(const char* option, bool given, const std::string& path) {
    if (!given) return;
    // Append mode creates a missing file and keeps what an existing one holds, so the probe loses
    // no earlier lines.
    if (std::FILE* file = LoadSave_OpenFile(path.c_str(), "a+")) {
        std::fclose(file);
        return;
    }
    g_ReleaseConsole->Output("%s: cannot write %s; its lines go to the console only\n", option, path.c_str());
}

// The consoles write their files from the moment the parse has named them.
void ApplyConsoleSettings() {
    // The checks come before the paths are set, so their notices are printed before the consoles
    // are given the files of this parse.
    const RunnerSettings& s = g_RunnerSettings;
    Console_SetFileOpener(LoadSave_OpenFile);
    CheckLogFile("-debugoutput", s.debugOutput, s.debugOutputFile);
    CheckLogFile("-output", s.output, s.outputFile);
    // Null is passed when the option is absent, so each parse hands over both logs and not just
    // the ones it names.
    Console_SetLogFile(ConsoleLog::DebugOutput, s.debugOutput ? s.debugOutputFile.c_str() : nullptr);
    Console_SetLogFile(ConsoleLog::Output, s.output ? s.outputFile.c_str() : nullptr);
    Console_SetStartupLogEnabled(s.debugOutput);
    Console_SetSystemDebugOutput(s.outputDebugString);
}

}  // namespace

// With the text -game "my file.win" -debug and position 5, the blank is skipped, the quotes are
// dropped, the token becomes my file.win and the result is 19, the blank after the closing quote.
size_t CommandLine_NextToken(size_t position, const char* commandLine, std::string* token) {
    token->clear();
    position = SkipSeparators(position, commandLine);
    bool quoted = false;
    for (; commandLine[position] != '\0'; ++position) {
        const char c = commandLine[position];
        // Inside quotes a separator is ordinary text, so an unclosed quote carries the token to
        // the end of the text.
        if (!quoted && IsSeparator(c)) break;
        if (c == '"') {
            quoted = !quoted;
        } else if (token->size() < COMMANDLINE_TOKEN_MAX) {
            // Bytes past the limit are dropped while the loop goes on, so the tail of an overlong
            // word is not read as another token.
            token->push_back(c);
        }
    }
    return position;
}

// The loop condition looks past separators before each read, so trailing blanks add no empty last
// token, and a null text ends the loop at once.
std::vector<std::string> CommandLine_Split(const char* commandLine) {
    std::vector<std::string> tokens;
    std::string token;
    // A pair of quotes with nothing between them is an empty token, not the end.
    for (size_t position = 0; commandLine && commandLine[SkipSeparators(position, commandLine)] != '\0';) {
        position = CommandLine_NextToken(position, commandLine, &token);
        tokens.push_back(token);
    }
    return tokens;
}

void Runner_ParseCommandLine(const char* commandLine) { Runner_ParseArguments(CommandLine_Split(commandLine)); }

void Runner_ParseArguments(const std::vector<std::string>& tokens) {
    // g_GameFilePath is not part of the settings and survives this reset, so a path found before
    // the parse is what the -debug row sees.
    g_RunnerSettings = RunnerSettings();
    std::vector<std::string> arguments;
    for (const std::string& token : tokens) {
        if (arguments.size() == COMMANDLINE_ARGUMENTS_MAX) break;
        arguments.push_back(token.substr(0, COMMANDLINE_TOKEN_MAX));
    }
    // The list is moved away here, options and values included; the walk below reads tokens, which
    // has neither limit applied.
    Parameter_SetAll(std::move(arguments));

    for (size_t i = 0; i < tokens.size();) {
        // The index moves past the option at once, so it points at the first value and the branch
        // below can continue without touching it.
        const std::string& token = tokens[i++];
        const CommandLineOption* option = FindOption(token);
        if (!option) {
            // Help only raises a flag here and the walk goes on, so options after it still take
            // effect.
            if (token == "-h" || token == "--help") {
                g_RunnerSettings.usageAsked = true;
            } else if (token.starts_with('-')) {
                g_ReleaseConsole->Output("Unknown option %s ignored (runner --help lists the options)\n", token.c_str());
            }
            continue;
        }
        const int argumentCount = ArgumentCount(*option);
        std::string arguments[kMostArguments];
        // The index is at most tokens.size() at this point, so the unsigned subtraction cannot
        // wrap.
        if (tokens.size() - i < size_t(argumentCount)) {
            g_ReleaseConsole->Output("%s needs a value. Usage: runner -game <data file> [options]\n", option->name);
            g_RunnerSettings.valueMissing = true;
        }
        // Values are taken by count, whatever they look like: in "-output -debug" the second word
        // becomes the file name and does not turn on debug mode.
        for (int a = 0; a < argumentCount && i < tokens.size(); ++a) arguments[a] = tokens[i++].substr(0, COMMANDLINE_TOKEN_MAX);
        option->apply(arguments);
    }
    // Done once after the walk, so of two -output options only the last file is checked and set.
    ApplyConsoleSettings();
}

std::string CommandLine_Usage() {
    std::string text = "Usage: runner [-game <data file>] [options]\n"
                       "Without -game the runner reads \"data.win\" beside the executable. Options:\n";
    // The meanings line up in one column after the longest option and its values.
    size_t width = 0;
    for (const CommandLineOption& option : kOptions) width = std::max(width, Synopsis(option).size());
    for (const CommandLineOption& option : kOptions) {
        const std::string synopsis = Synopsis(option);
        text += "  " + synopsis + std::string(width + 2 - synopsis.size(), ' ') + option.meaning + "\n";
    }
    return text;
}

const std::vector<std::string>& CommandLine_Arguments() { return Parameter_GetAll(); }
