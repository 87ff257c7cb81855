/*
 * Owns the script-visible game state and resets it around a run. Runner_InitGameGlobals puts the
 * start values in place, and Runner_ResetGameGlobals releases what the run held. The four texts in
 * g_GameState are owned here, so both free them before replacing the pointers.
 */
#include "core/variables/RunnerGlobals.h"

#include "core/datafile/GameData.h"
#include "core/startup/Runner.h"
#include "core/startup/RunnerSettings.h"
#include "graphics/surfaces/GuiTransform.h"
#include "runtime/gc/GCCollect.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/code/WorkingDirectory.h"
#include "runtime/objects/ObjectBase.h"
#include "simulation/TimeSource.h"

GameStateGlobals g_GameState;

namespace {

// Leaves the pointers dangling: the caller must overwrite all four at once.
void FreeTexts() {
    MemoryManager_Free(g_GameState.captionHealth);
    MemoryManager_Free(g_GameState.captionScore);
    MemoryManager_Free(g_GameState.captionLives);
    MemoryManager_Free(g_GameState.errorLast);
}

}  // namespace

void Runner_InitGameGlobals() {
    FreeTexts();
    g_GameState = GameStateGlobals();
    g_GameState.captionHealth = MemoryManager_StrDup("Health: ", __FILE__, __LINE__);
    g_ApplicationSurface = ApplicationSurfaceState();
    g_GuiSettings = GuiSettings();
    g_Runner.running = 0;
    g_Runner.quitReceived = false;
    g_Runner.debuggerLinkFlag = false;
}

void Runner_ResetGameGlobals() {
    FreeTexts();
    // Nulled because the next Runner_InitGameGlobals calls FreeTexts again and would otherwise
    // free the same texts twice.
    g_GameState.captionHealth = g_GameState.captionScore = g_GameState.captionLives = nullptr;
    g_GameState.errorLast = nullptr;
    g_GameFilePath.clear();
    Runner_ClearWorkingDirectory();
    Run_ForgetGameDirectory();
    for (uint32_t& word : g_GameData.guid) word = 0;
    g_GameData.gameId = 0;
    g_ApplicationSurface = ApplicationSurfaceState();
    g_GuiSettings = GuiSettings();
    // The sources' callbacks and argument copies live in the global container, which goes next.
    TimeSource_DeleteAll();
    // The globals let go of their values first, so that the full collection can reclaim what only
    // they kept alive.
    GC_ResetGlobals();
    GC_CollectAll();
    TVObjectBase::FreeAllPooled();
}

void ApplicationSurface_SetStartSize(int32_t width, int32_t height) {
    g_ApplicationSurface.width = width;
    g_ApplicationSurface.height = height;
}
