#include "core/startup/CommandLine.h"

#include "core/variables/DecimalText.h"
#include "core/startup/RunnerSettings.h"
#include "core/services/Simulation.h"
#include "data/files/LoadSave.h"
#include "data/files/Parameters.h"
#include "runtime/diagnostics/Console.h"

namespace {

using Args = const std::string*;

void TurnDebugOn() {
    g_RunnerSettings.debugMode = true;
    g_RunnerSettings.debugOverlayFlags = RunnerSettings::DEBUG_OVERLAY_DEFAULT;
    Physics_EnableAssertReports();
}

void SetMonitor(const std::string& value) {
    RunnerSettings& s = g_RunnerSettings;
    if (value == "span") {
        s.monitorMode = RunnerSettings::MONITOR_SPAN;
    } else if (value == "main") {
        s.monitorMode = RunnerSettings::MONITOR_MAIN;
    } else {
        s.monitorMode = RunnerSettings::MONITOR_INDEX;
        s.monitorIndex = DecimalText_ToInt32(value.c_str());
    }
}

struct CommandLineOption {
    const char* name;
    int argumentCount;
    void (*apply)(Args args);
};

RunnerSettings& S() { return g_RunnerSettings; }  // keeps the option table one row per option

const CommandLineOption kOptions[] = {
    // Only a runner started without any game file may be put into debug mode from here.
    {"-debug", 0, [](Args) { if (g_GameFilePath.empty()) TurnDebugOn(); }},
    {"-trace", 0, [](Args) { S().trace = true; }},
    {"-vmtrace", 0, [](Args) { S().vmTrace = true; }},
    {"-ext", 0, [](Args) { S().extensionsDisabled = true; }},
    {"-noerrors", 0, [](Args) { S().showErrors = false; }},
    {"-oldexec", 0, [](Args) { S().newExecutionPath = false; }},
    {"-noaudio", 0, [](Args) { S().noAudio = true; }},
    {"-inawindow", 0, [](Args) { S().inAWindow = true; }},
    {"-minidump", 0, [](Args) { S().minidump = true; S().fullMinidump = false; }},
    {"-fullminidump", 0, [](Args) { S().minidump = true; S().fullMinidump = true; }},
    {"-outputdebugstring", 0, [](Args) { S().outputDebugString = true; }},
    {"-minidumpdir", 1, [](Args a) { S().minidumpFolder = a[0]; }},
    {"-game", 1, [](Args a) { g_GameFilePath = a[0]; }},
    {"-exit", 1, [](Args a) { S().exitGameFile = a[0]; }},
    {"-dir", 1, [](Args a) { S().workingFolderOption = a[0]; }},
    {"-tvdebugpath", 1, [](Args a) { S().debugSymbolPathOption = a[0]; }},
    {"-record", 1, [](Args a) { S().record = true; S().recordPlaybackFile = a[0]; }},
    {"-steam", 0, [](Args) { S().safeExternals = true; }},
    {"-software", 0, [](Args) { S().software = true; }},
    {"-intel", 0, [](Args) { S().intelA = true; S().intelB = true; }},
    {"-audiodebug", 0, [](Args) { S().debugOverlayFlags |= RunnerSettings::DEBUG_OVERLAY_AUDIO; }},
    {"-networkdebug", 0, [](Args) { S().networkDebug = true; }},
    {"-vanillaGFX", 0, [](Args) { S().vanillaGraphics = true; }},
    {"-playback", 1, [](Args a) { S().playback = true; S().recordPlaybackFile = a[0]; }},
    {"-output", 1, [](Args a) { S().output = true; S().outputFile = a[0]; }},
    {"-debugoutput", 1, [](Args a) { S().debugOutput = true; S().debugOutputFile = a[0]; }},
    {"-headless", 0,
     [](Args) {
         S().headless = true;
         S().minidump = true;
         S().fullMinidump = false;
         S().garbageCollectorEnabled = false;
     }},
    {"-profiledump", 2,
     [](Args a) {
         S().profileDumpFile = a[0];
         S().profileDumpNumber = DecimalText_ToInt32(a[1].c_str());
     }},
    {"-sleepmargin", 1,
     [](Args a) {
         S().sleepMargin = DecimalText_ToInt32(a[0].c_str());
         S().sleepMarginGiven = true;
     }},
    {"-multivb", 0, [](Args) { S().vertexBufferMethodGiven = true; S().singleVertexBuffer = false; }},
    {"-novb", 0, [](Args) { S().vertexBufferMethodGiven = true; S().noVertexBuffer = true; }},
    {"-compresstextures", 0, [](Args) { S().compressTextures = true; }},
    {"-manualvsync", 0, [](Args) { S().manualVsync = true; }},
    {"-nodirectinput", 0, [](Args) { S().noDirectInput = true; }},
    {"-runTest", 0, [](Args) { S().runTest = true; }},
    {"-wallpaper", 0, [](Args) { S().wallpaper = true; }},
    {"-monitor", 1, [](Args a) { SetMonitor(a[0]); }},
};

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

// The consoles write their files from the moment the parse has named them.
void ApplyConsoleSettings() {
    const RunnerSettings& s = g_RunnerSettings;
    Console_SetLogFile(ConsoleLog::DebugOutput, s.debugOutput ? s.debugOutputFile.c_str() : nullptr);
    Console_SetLogFile(ConsoleLog::Output, s.output ? s.outputFile.c_str() : nullptr);
    Console_SetStartupLogEnabled(s.debugOutput);
    Console_SetSystemDebugOutput(s.outputDebugString);
    Console_SetFileOpener(LoadSave_OpenFile);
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

void Runner_ParseCommandLine(const char* commandLine) {
    std::vector<std::string> tokens;
    std::string token;
    // A pair of quotes with nothing between them is an empty token, not the end.
    for (size_t position = 0; commandLine && commandLine[SkipSeparators(position, commandLine)] != '\0';) {
        position = CommandLine_NextToken(position, commandLine, &token);
        tokens.push_back(token);
    }
    Runner_ParseArguments(tokens);
}

void Runner_ParseArguments(const std::vector<std::string>& tokens) {
    g_RunnerSettings = RunnerSettings();
    std::vector<std::string> arguments;
    for (const std::string& token : tokens) {
        if (arguments.size() == COMMANDLINE_ARGUMENTS_MAX) break;
        arguments.push_back(token.substr(0, COMMANDLINE_TOKEN_MAX));
    }
    Parameter_SetAll(std::move(arguments));

    for (size_t i = 0; i < tokens.size();) {
        const CommandLineOption* option = FindOption(tokens[i++]);
        if (!option) continue;
        std::string arguments[kMostArguments];
        if (tokens.size() - i < size_t(option->argumentCount)) {
            g_ReleaseConsole->Output("%s needs a value. Usage: runner -game <data file> [options]\n", option->name);
        }
        for (int a = 0; a < option->argumentCount && i < tokens.size(); ++a) arguments[a] = tokens[i++].substr(0, COMMANDLINE_TOKEN_MAX);
        option->apply(arguments);
    }
    ApplyConsoleSettings();
}

const std::vector<std::string>& CommandLine_Arguments() { return Parameter_GetAll(); }
