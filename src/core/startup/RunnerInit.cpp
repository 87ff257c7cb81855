#include "debug/link/DebugLink.h"
#include "debug/overlay/DebugOverlay.h"
#include "audio/builtins/SoundBuiltins.h"
#include "core/variables/BuiltinGlobals.h"
#include "core/frame/ErrorReporting.h"
#include "core/datafile/GameData.h"
#include "core/startup/Runner.h"
#include "functions/HighScore.h"
#include "core/variables/RunnerGlobals.h"
#include "core/startup/CrashDump.h"
#include "core/startup/RunnerSettings.h"
#include "core/startup/Splash.h"
#include "core/startup/SavePrefix.h"
#include "core/rooms/RoomTransitions.h"
#include "core/services/Graphics.h"
#include "core/frame/Window.h"
#include "data/files/SavePaths.h"
#include "data/files/SystemFolders.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/bitmaps/EmbeddedImageTable.h"
#include "graphics/bitmaps/EmbeddedImages.h"
#include "input/InputUpdate.h"
#include "input/ViewPorts.h"
#include "layers/sequences/SequenceSpriteFacts.h"
#include "platform/SystemInfo.h"
#include "platform/files/FileSystem.h"
#include "platform/window/GameWindow.h"
#include "sprites/SpriteInfoBuiltins.h"
#include "sprites/SpriteTable.h"
#include "core/instances/InstanceSprite.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/containers/CRC32.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/interpreter/Breakpoints.h"
#include "runtime/diagnostics/Error.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/code/GlobalVariables.h"
#include "runtime/threads/JobManager.h"
#include "graphics/textures/TextureLoadManager.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/memory/ValuePool.h"
#include "runtime/threads/Thread.h"
#include "runtime/threads/Timing.h"
#include "simulation/particles/ParticleSystem.h"
#include "wallpaper/NetworkManager.h"

#include <cstdlib>
#include <ctime>

namespace {

constexpr int kVersionMajor = 2023;
constexpr int kVersionMinor = 6;
constexpr int kVersionBuild = 0;
constexpr int kVersionRevision = 139;

void ReportAllocationFailure(const char* text) { Error_ReportText(text); }

void StartJobManager() {
    // A restart keeps the workers of the first pass.
    if (g_pJobManager) return;
    g_pJobManager = new JobManager();
    g_pJobManager->Init(platform::SystemInfo_ProcessorCount());
    g_pJobManager->StartWorkers();
}

// The save area is named after the game, so each start-up finds it anew once the header is read.
// The high-score table is read from it as soon as it is known: at the builtin registration of the
// header pass it is not set yet.
void SetSaveArea() {
    SavePaths_SetSavePrefix("");
    // A run that ended while it replaced a file left the new bytes under a temporary name, which
    // nothing would ever take or remove again.
    const std::string& area = Run_GetSavePrefix();
    if (!area.empty()) {
        const int removed = platform::FileSystem_RemoveStaleTemporaries(area.c_str());
        if (removed > 0) StartupLog->Output("Removed %d unfinished save files of ended runs\n", removed);
    }
    // A crash report of a run without -minidumpdir goes to the save area from now on.
    Win32_PrepareMinidump();
    HighScore_Load();
}

// The end of a failed start-up: the game is not started and the process reports the failure.
void FailStartup() {
    g_Runner.running = 0;
    g_Runner.exitCode = 1;
}

}  // namespace

bool Runner_PreInit() {
    MemoryManager_SetAllocFailureHandler(ReportAllocationFailure);
    Runner_InstallErrorServices();
    Timing_Init();
    ParticleSystem_Init();
    CRC32_InitTable();
    MemoryManager_Init();
    File_InitTempDirectory();
    EmbeddedImages_Set(g_EmbeddedImageTable, g_EmbeddedImageTableSize);
    Runner_InitGameGlobals();
    HighScore_Clear();
    Runner_SetBuiltinVariableLists();
    Variable_BuiltIn_Init();
    g_GC.settings.automaticCollection = g_RunnerSettings.garbageCollectorEnabled;
    g_GC.settings.headless = g_RunnerSettings.headless;
    Run_PumpMessages();
    return true;
}

bool Runner_InitGraphics() {
    StartupLog->Output("GR_D3D_Init()\n");
    Runner_ConnectDisplay();
    if (!GR_D3D_Init(g_GameData.windowWidth, g_GameData.windowHeight, g_GameData.infoFlags)) return false;
    DebugOverlay_Init();
    GR_Draw_Reset_Circle_Precision();
    StartupLog->Output("Background_InitTextures()\n");
    StartupLog->Output("Sprite_InitTextures()\n");
    Sprite_InitTextures();
    return true;
}

void Runner_StopJobManager() {
    delete g_pJobManager;
    g_pJobManager = nullptr;
    // Only now: no worker can still call back into a request of the manager.
    delete g_TextureLoadManager;
    g_TextureLoadManager = nullptr;
}

void Runner_Init() {
    if (MainThreadMark < 0) MainThreadMark = Thread_TlsAlloc();
    Thread_TlsSetValue(MainThreadMark, reinterpret_cast<void*>(1));

    StartupLog->Output("Create Error Form\n");
    StartJobManager();
    Sprite_SetChangeListener(Instance_RefreshSpriteBounds);
    SpriteInfo_SetSequenceReader(Sequence_ReadSpriteFacts);
    if (!g_TextureLoadManager) {
        g_TextureLoadManager = new TextureLoadManager();
        g_TextureLoadManager->Init();
    }
    StartupLog->Output("\n***************************************\n*     Tavi Games Runner v%d.%d(%d)[r%d]    *\n"
                       "***************************************\t \n",
                       kVersionMajor, kVersionMinor, kVersionBuild, kVersionRevision);

    uint8_t* image = RunnerLoadGame();
    g_Runner.startTime = double(Timing_Now()) / 1000000.0;

    StartupLog->Output("Get Resolution\n");
    GameData_Prepass(image, g_GameData.size);
    // The variable names are loaded: from here on run-time errors travel as script exceptions.
    Error_ScriptRuntimeUp = true;
    SetSaveArea();

    StartupLog->Output("Create Window\n");
    Window_Create(g_GameData.windowWidth, g_GameData.windowHeight);
    StartupLog->Output("Init Graphics\n");
    if (!Runner_InitGraphics()) {
        // Nothing can be drawn into the window of a video driver without OpenGL, also when headless.
        if (const char* driver = platform::GameWindow_DriverWithoutGl()) {
            g_ReleaseConsole->Output("The video driver \"%s\" has no OpenGL, which the runner draws with (also "
                                     "with -headless). Without a display use SDL_VIDEODRIVER=offscreen\n", driver);
        }
        FailStartup();
        return;
    }
    StartupLog->Output("IO Init\n");
    IO_Init();
    IO_ViewPortsReset();
    StartupLog->Output("Process Messages\n");
    Run_PumpMessages();
    StartupLog->Output("Splash!\n");
    Runner_ShowSplash();
    StartupLog->Output("Start Frame\n");
    StartupLog->Output("Part Create Textures\n");
    StartupLog->Output("Debug Init Remote Interface\n");
    VM_ResetBreakpoints();
    Debug_SetUp(g_GameData.debuggerPort);
    StartupLog->Output("VM Init\n");
    if (g_RunnerSettings.wallpaper) {
        StartupLog->Output("Wallpaper Network\n");
        NetworkManager_Start();
    }
    StartupLog->Output("Create Load Form\n");
    StartupLog->Output("Do The Work\n");
    std::srand(unsigned(std::time(nullptr)));
    CRC32_InitTable();

    if (!LoadGameData()) {
        g_DebugConsole->Output("Failed to load the game\n");
        FailStartup();
        return;
    }
    g_ReleaseConsole->Output("Variable_Global_Init()\n");
    Variable_Global_Init();
    Debug_StartupWait();
    g_ReleaseConsole->Output("PrepareGame()\n");
    if (!PrepareGame()) {
        FailStartup();
        return;
    }
    // What loading made took large pages; from the first frame on, pages are made ahead instead.
    MemoryManager_PreparePagesAhead();
    ValuePool_PreparePagesAhead();
    g_ReleaseConsole->Output("Run_Start\n");
    Run_Start();
    Audio_PostSystemStatus();
}
