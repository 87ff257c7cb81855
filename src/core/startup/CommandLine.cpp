#include "core/startup/CommandLine.h"

#include "core/variables/DecimalText.h"
#include "core/startup/RunnerSettings.h"
#include "core/services/Simulation.h"
#include "data/files/LoadSave.h"
#include "data/files/Parameters.h"
#include "runtime/diagnostics/Console.h"

#include <cstdint>
#include <cstdio>

namespace {

using Args = const std::string*;

void TurnDebugOn() {
    g_RunnerSettings.debugMode = true;
    g_RunnerSettings.debugOverlayFlags = RunnerSettings::DEBUG_OVERLAY_DEFAULT;
    Physics_EnableAssertReports();
}

// What a number option means: digits only, within 32 bits.
bool IsWholeNumber(const std::string& text) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    return std::stoll(text) <= INT32_MAX;
}

// Any other value still gets the C library's reading, as the setting always has, and a line that
// says so; an empty one is a missing value, which the parse names itself.
int32_t ReadNumber(const char* option, const std::string& value, const char* meaning) {
    const int32_t number = DecimalText_ToInt32(value.c_str());
    if (!value.empty() && !IsWholeNumber(value)) {
        g_ReleaseConsole->Output("%s: \"%s\" is not %s; taken as %d\n", option, value.c_str(), meaning, int(number));
    }
    return number;
}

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

struct CommandLineOption {
    const char* name;
    const char* arguments;  // as the usage shows them; empty for none
    void (*apply)(Args args);
};

RunnerSettings& S() { return g_RunnerSettings; }  // keeps the option table one row per option

const CommandLineOption kOptions[] = {
    // Only a runner started without any game file may be put into debug mode from here.
    {"-debug", "", [](Args) { if (g_GameFilePath.empty()) TurnDebugOn(); }},
    {"-trace", "", [](Args) { S().trace = true; }},
    {"-vmtrace", "", [](Args) { S().vmTrace = true; }},
    {"-ext", "", [](Args) { S().extensionsDisabled = true; }},
    {"-noerrors", "", [](Args) { S().showErrors = false; }},
    {"-oldexec", "", [](Args) { S().newExecutionPath = false; }},
    {"-noaudio", "", [](Args) { S().noAudio = true; }},
    {"-inawindow", "", [](Args) { S().inAWindow = true; }},
    {"-minidump", "", [](Args) { S().minidump = true; S().fullMinidump = false; }},
    {"-fullminidump", "", [](Args) { S().minidump = true; S().fullMinidump = true; }},
    {"-outputdebugstring", "", [](Args) { S().outputDebugString = true; }},
    {"-minidumpdir", "<folder>", [](Args a) { S().minidumpFolder = a[0]; }},
    {"-game", "<data file>", [](Args a) { g_GameFilePath = a[0]; }},
    {"-exit", "<data file>", [](Args a) { S().exitGameFile = a[0]; }},
    {"-dir", "<folder>", [](Args a) { S().workingFolderOption = a[0]; }},
    {"-tvdebugpath", "<path>", [](Args a) { S().debugSymbolPathOption = a[0]; }},
    {"-record", "<file>", [](Args a) { S().record = true; S().recordFile = a[0]; }},
    {"-steam", "", [](Args) { S().safeExternals = true; }},
    {"-software", "", [](Args) { S().software = true; }},
    {"-intel", "", [](Args) { S().intelA = true; S().intelB = true; }},
    {"-audiodebug", "", [](Args) { S().debugOverlayFlags |= RunnerSettings::DEBUG_OVERLAY_AUDIO; }},
    {"-networkdebug", "", [](Args) { S().networkDebug = true; }},
    {"-vanillaGFX", "", [](Args) { S().vanillaGraphics = true; }},
    {"-playback", "<file>", [](Args a) { S().playback = true; S().playbackFile = a[0]; }},
    {"-output", "<file>", [](Args a) { S().output = true; S().outputFile = a[0]; }},
    {"-debugoutput", "<file>", [](Args a) { S().debugOutput = true; S().debugOutputFile = a[0]; }},
    {"-headless", "",
     [](Args) {
         S().headless = true;
         S().minidump = true;
         S().fullMinidump = false;
         S().garbageCollectorEnabled = false;
     }},
    {"-profiledump", "<file> <number>",
     [](Args a) {
         S().profileDumpFile = a[0];
         S().profileDumpNumber = ReadNumber("-profiledump", a[1], "a whole number");
     }},
    {"-sleepmargin", "<ms>",
     [](Args a) {
         S().sleepMargin = ReadNumber("-sleepmargin", a[0], "a whole number of milliseconds");
         S().sleepMarginGiven = true;
     }},
    {"-multivb", "", [](Args) { S().vertexBufferMethodGiven = true; S().singleVertexBuffer = false; }},
    {"-novb", "", [](Args) { S().vertexBufferMethodGiven = true; S().noVertexBuffer = true; }},
    {"-compresstextures", "", [](Args) { S().compressTextures = true; }},
    {"-manualvsync", "", [](Args) { S().manualVsync = true; }},
    {"-nodirectinput", "", [](Args) { S().noDirectInput = true; }},
    {"-runTest", "", [](Args) { S().runTest = true; }},
    {"-wallpaper", "", [](Args) { S().wallpaper = true; }},
    {"-monitor", "<span|main|n>", [](Args a) { SetMonitor(a[0]); }},
};

// The number of values an option takes: one per word of its usage text.
int ArgumentCount(const CommandLineOption& option) {
    int count = 0;
    for (const char* c = option.arguments; *c; ++c) count += *c == '<';
    return count;
}

constexpr int kMostArguments = 2;

const CommandLineOption* FindOption(const std::string& token) {
    for (const CommandLineOption& option : kOptions) {
        if (token == option.name) return &option;
    }
    return nullptr;
}

bool IsSeparator(char c) { return static_cast<unsigned char>(c) >= 0x01 && static_cast<unsigned char>(c) <= 0x20; }

size_t SkipSeparators(size_t position, const char* text) {
    while (text[position] != '\0' && IsSeparator(text[position])) ++position;
    return position;
}

// A log file is opened for every line it gets; one that cannot be opened now is named once, and
// the console goes on without it.
void CheckLogFile(const char* option, bool given, const std::string& path) {
    if (!given) return;
    if (std::FILE* file = LoadSave_OpenFile(path.c_str(), "a+")) {
        std::fclose(file);
        return;
    }
    g_ReleaseConsole->Output("%s: cannot write %s; its lines go to the console only\n", option, path.c_str());
}

// The consoles write their files from the moment the parse has named them.
void ApplyConsoleSettings() {
    const RunnerSettings& s = g_RunnerSettings;
    Console_SetFileOpener(LoadSave_OpenFile);
    CheckLogFile("-debugoutput", s.debugOutput, s.debugOutputFile);
    CheckLogFile("-output", s.output, s.outputFile);
    Console_SetLogFile(ConsoleLog::DebugOutput, s.debugOutput ? s.debugOutputFile.c_str() : nullptr);
    Console_SetLogFile(ConsoleLog::Output, s.output ? s.outputFile.c_str() : nullptr);
    Console_SetStartupLogEnabled(s.debugOutput);
    Console_SetSystemDebugOutput(s.outputDebugString);
}

}  // namespace

size_t CommandLine_NextToken(size_t position, const char* commandLine, std::string* token) {
    token->clear();
    position = SkipSeparators(position, commandLine);
    bool quoted = false;
    for (; commandLine[position] != '\0'; ++position) {
        const char c = commandLine[position];
        if (!quoted && IsSeparator(c)) break;
        if (c == '"') {
            quoted = !quoted;
        } else if (token->size() < COMMANDLINE_TOKEN_MAX) {
            token->push_back(c);
        }
    }
    return position;
}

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
    g_RunnerSettings = RunnerSettings();
    std::vector<std::string> arguments;
    for (const std::string& token : tokens) {
        if (arguments.size() == COMMANDLINE_ARGUMENTS_MAX) break;
        arguments.push_back(token.substr(0, COMMANDLINE_TOKEN_MAX));
    }
    Parameter_SetAll(std::move(arguments));

    for (size_t i = 0; i < tokens.size();) {
        const std::string& token = tokens[i++];
        const CommandLineOption* option = FindOption(token);
        if (!option) {
            if (token == "-h" || token == "--help") {
                g_RunnerSettings.usageAsked = true;
            } else if (token.starts_with('-')) {
                g_ReleaseConsole->Output("Unknown option %s ignored (runner --help lists the options)\n", token.c_str());
            }
            continue;
        }
        const int argumentCount = ArgumentCount(*option);
        std::string arguments[kMostArguments];
        if (tokens.size() - i < size_t(argumentCount)) {
            g_ReleaseConsole->Output("%s needs a value. Usage: runner -game <data file> [options]\n", option->name);
            g_RunnerSettings.valueMissing = true;
        }
        for (int a = 0; a < argumentCount && i < tokens.size(); ++a) arguments[a] = tokens[i++].substr(0, COMMANDLINE_TOKEN_MAX);
        option->apply(arguments);
    }
    ApplyConsoleSettings();
}

std::string CommandLine_Usage() {
    std::string text = "Usage: runner [-game <data file>] [options]\n"
                       "Without -game the runner reads \"data.win\" beside the executable. Options:\n";
    for (const CommandLineOption& option : kOptions) {
        text += std::string("  ") + option.name + (*option.arguments ? " " : "") + option.arguments + "\n";
    }
    return text;
}

const std::vector<std::string>& CommandLine_Arguments() { return Parameter_GetAll(); }
