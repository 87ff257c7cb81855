#pragma once

#include <cstdint>
#include <string>

// The start-up settings that the command line and "options.ini" give before the data file's own
// header and options are read. The command-line parse resets every field at its start and writes
// them; "options.ini" and the options chunk adjust a few later. Read by the rest of the runner.
struct RunnerSettings {
    // Set when the debug overlay is opened by -debug or the ini's Debug key.
    static constexpr uint32_t DEBUG_OVERLAY_DEFAULT = 0x40000002;
    // Added by -audiodebug: the audio debug window.
    static constexpr uint32_t DEBUG_OVERLAY_AUDIO = 0x40000010;
    static constexpr int32_t DEFAULT_SLEEP_MARGIN = 10;

    enum MonitorMode : int32_t { MONITOR_MAIN = 0, MONITOR_INDEX = 1, MONITOR_SPAN = 2 };

    bool newExecutionPath = true;  // -oldexec clears it
    uint32_t debugOverlayFlags = 0;
    bool debugMode = false;
    bool extensionsDisabled = false;
    bool record = false;
    bool playback = false;
    std::string recordFile;    // of -record
    std::string playbackFile;  // of -playback, which wins over -record
    bool noAudio = false;
    bool inAWindow = false;
    bool trace = false;
    bool vmTrace = false;  // stored only
    bool showErrors = true;
    bool minidump = false;
    bool fullMinidump = false;
    std::string minidumpFolder;
    bool outputDebugString = false;
    std::string exitGameFile;  // run after this game ends; empty for none
    std::string workingFolderOption;  // stored only
    std::string debugSymbolPathOption;  // stored only
    bool safeExternals = false;
    bool software = false, intelA = false, intelB = false;  // stored only
    bool vanillaGraphics = false, compressTextures = false, runTest = false;  // stored only
    bool networkDebug = false;
    bool output = false;
    std::string outputFile;
    bool debugOutput = false;
    std::string debugOutputFile;
    bool headless = false;
    bool garbageCollectorEnabled = true;
    std::string profileDumpFile;
    int32_t profileDumpNumber = 0;
    int32_t sleepMargin = DEFAULT_SLEEP_MARGIN;
    bool sleepMarginGiven = false;
    bool vertexBufferMethodGiven = false, singleVertexBuffer = true, noVertexBuffer = false;  // stored only
    bool manualVsync = false;  // stored only
    bool noDirectInput = false;
    bool wallpaper = false;
    int32_t monitorMode = MONITOR_MAIN;
    int32_t monitorIndex = -1;
    // Faults of the command line itself: -h or --help asks for the usage; an option without its
    // value ends the runner before any game starts.
    bool usageAsked = false;
    bool valueMissing = false;

    // From "options.ini" only: "True" 1, "False" 0, else the integer compared with 0.
    int32_t orientLandscape = 0, orientLandscapeFlipped = 0, orientPortrait = 0, orientPortraitFlipped = 0;
};

// The one record of these settings.
extern RunnerSettings g_RunnerSettings;

// The game file path: the default beside the executable, then -game, then the open-file dialog.
// Lives outside the settings record because a new parse starts from it rather than resetting it.
extern std::string g_GameFilePath;
