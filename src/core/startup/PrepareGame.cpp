#include "core/datafile/GameData.h"

#include "audio/AudioEngine.h"
#include "audio/EndOfPlaybackManager.h"
#include "audio/Sound.h"
#include "audio/builtins/SoundBuiltins.h"
#include "core/datafile/GameOptions.h"
#include "core/startup/RunnerSettings.h"
#include "network/AsyncRequest.h"

#include "core/objects/ObjectTable.h"
#include "core/rooms/RoomTransitions.h"
#include "core/services/Layers.h"
#include "layers/sequences/SequenceLoad.h"
#include "core/timelines/TimeLineTable.h"
#include "core/frame/Window.h"
#include "graphics/state/RenderStateManager.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/code/Script.h"

namespace {

struct PrepareStep {
    const char* announcement;  // on the release console before the step; null for none
    bool (*run)();
    const char* failure;  // shown when the step fails
};

bool AlwaysReady() { return true; }

// The audio engine reads the runner's "-noaudio" flag and the game's audio option, changes the
// debug overlay's flags word, and posts its results (ends of playback, returned queue buffers,
// recordings) as async events.
bool StartAudio() {
    Audio_BindSwitches(&g_RunnerSettings.noAudio, &g_GameOptions.audioGroupsEnabled);
    Audio_BindDebugFlags(&g_RunnerSettings.debugOverlayFlags);
    EndOfPlayback_SetPoster([](int32_t map, int32_t subtype) { Async_PostMapEvent(map, subtype); });
    EndOfPlayback_SetBufferPoster(
        [](int32_t map, int32_t buffer, int32_t subtype) { Async_PostMapEventWithBuffer(map, buffer, subtype); });
    Audio_Init();
    return true;
}

bool PrepareSounds() {
    Audio_PrepareSounds();
    return true;
}

// The start-up GPU state is pushed once, so that a script's unbalanced gpu_pop_state falls back
// to it rather than to the all-zero bottom slot. It is the stack's first entry: whatever an earlier
// game in the same process left pushed belongs to that game.
bool SaveGpuState() {
    g_RenderStates.depth = 0;
    g_RenderStates.PushState();
    return true;
}

// Rooms need no preparation; a failure there would be reported like the objects'.
const PrepareStep kSteps[] = {
    {"Audio_Init()\n", StartAudio, nullptr},
    {"Game_Prepare()\n", Game_Prepare, nullptr},
    {"Script_Prepare() \n", Script_Prepare, "Failed to compile the scripts."},
    {"TimeLine_Prepare() \n", TimeLine_Prepare, "Failed to compile the actions in the time lines."},
    {"Object_Prepare() \n", Object_LogCount, "Failed to compile the actions in the objects."},
    {"Room_Prepare() \n", AlwaysReady, "Failed to compile the actions in the objects."},
    {nullptr, Sequence_Prepare, "Failed to prepare Sequences"},
    {nullptr, PrepareSounds, nullptr},
    {nullptr, SaveGpuState, nullptr},
};

}  // namespace

bool PrepareGame() {
    for (const PrepareStep& step : kSteps) {
        if (step.announcement) g_ReleaseConsole->Output("%s", step.announcement);
        if (step.run()) continue;
        if (step.failure) Win32_MessageBoxTopmost(step.failure);
        return false;
    }
    g_ReleaseConsole->Output("Finished PrepareGame() \n");
    return true;
}
