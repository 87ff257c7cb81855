#include "core/startup/Runner.h"

#include "core/startup/CommandLine.h"
#include "core/startup/CrashDump.h"
#include "core/startup/FolderUnpack.h"
#include "core/frame/FrameLoop.h"
#include "core/variables/RunnerGlobals.h"
#include "core/rooms/RoomTransitions.h"
#include "core/startup/RunnerSettings.h"
#include "core/frame/Window.h"
#include "data/files/LoadSave.h"
#include "data/files/SandboxPath.h"
#include "data/files/SavePaths.h"
#include "platform/files/ExecutablePath.h"
#include "platform/displaydevice/FrameDump.h"
#include "platform/files/FileSystem.h"
#include "platform/TerminationSignals.h"
#include "platform/threads/TimerResolution.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/Error.h"
#include "runtime/diagnostics/Exception.h"
#include "runtime/threads/MainThread.h"

#include <cstdlib>

RunnerState g_Runner;

namespace {

// "data.win" beside the executable, when it can be read.
void FindDefaultGameFile() {
    g_GameFilePath.clear();
    const std::string path = Run_DefaultGameFilePath();
    if (!path.empty() && LoadSave_FileExists(path.c_str())) g_GameFilePath = path;
}

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Without a display server SDL would fall back to a driver that shows nothing, and a game nobody
// sees would run for ever; -headless and a driver named on purpose need none.
bool CheckDisplay() {
    if (g_RunnerSettings.headless || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("SDL_VIDEODRIVER")) return true;
    g_ReleaseConsole->Output("No display: DISPLAY and WAYLAND_DISPLAY are unset. Run without one with "
                             "SDL_VIDEODRIVER=offscreen or -headless\n");
    return false;
}

// The command line's own faults and requests end the runner before any game starts; -1 lets it go
// on.
int CheckCommandLine() {
    if (g_RunnerSettings.usageAsked) {
        g_ReleaseConsole->Output("%s", CommandLine_Usage().c_str());
        return 0;
    }
    if (g_RunnerSettings.valueMissing || !CheckDisplay()) return 1;
    return -1;
}

void ReleaseSchedulerResolution() {
    platform::TimerResolution_End(g_Runner.schedulerPeriod);
    g_DebugConsole->Output("Unsetting previous scheduler resolution of %d\n", g_Runner.schedulerPeriod);
    g_Runner.schedulerSet = false;
    g_RunnerSettings.sleepMargin = g_Runner.savedSleepMargin;
}

void RunLoop() {
    while (g_Runner.running == 1 && !g_RunnerSettings.headless) {
        // A termination signal ends the loop as the window's quit does.
        if (platform::TerminationSignals_Requested()) {
            g_Runner.running = 0;
            g_Runner.quitReceived = true;
            break;
        }
        Run_Frame();
        if (Thread_IsMainThread()) Run_PumpMessages();
    }
}

}  // namespace

int Runner_Main(int argc, char** argv) {
    g_Runner.exitCode = 0;
    g_Runner.commandLine.assign(argv, argv + argc);
    platform::TerminationSignals_Install();
    // The frame-dump request holds for the whole process: a faulty one is named once.
    if (const std::string& problem = platform::FrameDump_RequestProblem(); !problem.empty()) {
        g_ReleaseConsole->Output("%s\n", problem.c_str());
    }
    Runner_UnpackFolders();

    do {
        g_Runner.restart = false;
        FindDefaultGameFile();
        Runner_ParseArguments(g_Runner.commandLine);
        if (const int code = CheckCommandLine(); code >= 0) return code;
        if (g_RunnerSettings.minidump) Win32_InstallCrashHandlers();
        if (!g_GameFilePath.empty()) {
            g_GameFilePath = SandboxPath_Full(g_GameFilePath, platform::FileSystem_CurrentDirectory());
        }
        // A script exception that leaves a set-up or shutdown stage ends the process.
        if (!Exception_GuardEntry(Runner_PreInit)) return 0;
        Run_SetSchedulerResolution(platform::TimerResolution_GetCaps().minimumPeriod);
        Exception_GuardEntry(Runner_Init);
        Window_TakeFocus();
        RunLoop();
        if (g_Runner.running == 0) Exception_GuardEntry(Run_GameEnd);
        Exception_GuardEntry(Runner_EndCapture);
        Exception_GuardEntry(Runner_Shutdown);
        Runner_PrepareRestart();
        Runner_ResetGameGlobals();
    } while (g_Runner.restart);

    Runner_StopJobManager();
    if (g_Runner.schedulerSet) ReleaseSchedulerResolution();
    return g_Runner.exitCode;
}

void Run_SetSchedulerResolution(int32_t period) {
    if (g_Runner.schedulerSet) ReleaseSchedulerResolution();
    if (period <= 0) return;
    const platform::TimerCaps caps = platform::TimerResolution_GetCaps();
    if (period > caps.maximumPeriod) period = caps.maximumPeriod;
    if (period < caps.minimumPeriod) period = caps.minimumPeriod;
    if (!platform::TimerResolution_Begin(period)) return;
    g_Runner.schedulerPeriod = period;
    g_Runner.schedulerSet = true;
    g_DebugConsole->Output("Setting scheduler resolution to %d\n", period);
    g_Runner.savedSleepMargin = g_RunnerSettings.sleepMargin;
    if (uint32_t(period) < uint32_t(g_RunnerSettings.sleepMargin)) g_RunnerSettings.sleepMargin = period;
}

int32_t Run_GetSchedulerPeriod() { return g_Runner.schedulerSet ? g_Runner.schedulerPeriod : -1; }

void Runner_PrepareRestart() {
    const std::string next = g_RunnerSettings.exitGameFile;
    // A termination signal ends the whole chain, not only the game that was running.
    if (next.empty() || platform::TerminationSignals_Requested()) return;
    // The file name travels as one token: a name with spaces or quotes reaches the next pass whole.
    // A headless run stays headless for every game it chains.
    g_Runner.commandLine = {"-game", next};
    if (g_RunnerSettings.headless) g_Runner.commandLine.push_back("-headless");
    g_Runner.restart = true;
    Error_AbortInProgress = false;
    g_RunnerSettings.exitGameFile.clear();
    SavePaths_SetSavePrefix("");
}

const std::string& Run_GetExecutablePath() {
    static const std::string path = platform::ExecutablePath_Get();
    return path;
}

std::string Run_DefaultGameFilePath() {
    const std::string& executable = Run_GetExecutablePath();
    const size_t slash = executable.rfind('/');
    return slash == std::string::npos ? std::string() : executable.substr(0, slash + 1) + "data.win";
}
