#include "core/collision/CollisionPass.h"
#include "core/frame/FrameLoop.h"
#include "core/save/GameSave.h"

#include "audio/AudioEngine.h"

#include "core/rooms/DeferredChanges.h"
#include "core/objects/AsyncEvents.h"
#include "core/objects/Event.h"
#include "core/objects/EventPasses.h"
#include "core/instances/InstanceSprite.h"
#include "core/instances/MotionPass.h"
#include "core/datafile/GameData.h"
#include "core/datafile/GameOptions.h"
#include "core/startup/Runner.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "core/rooms/RoomViews.h"
#include "core/variables/RunnerGlobals.h"
#include "core/frame/TimingSleep.h"
#include "core/frame/Window.h"
#include "core/services/Graphics.h"
#include "graphics/effects/EffectsManager.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/textures/TextureLoadManager.h"
#include "core/services/Layers.h"
#include "core/services/PauseEvent.h"
#include "core/timelines/TimeLineEvents.h"
#include "debug/link/DebugLink.h"
#include "debug/overlay/DebugOverlay.h"
#include "debug/profiling/DebugTiming.h"
#include "debug/profiling/Profiler.h"
#include "input/Gamepads.h"
#include "input/InputUpdate.h"
#include "input/JoystickEvents.h"
#include "input/KeyboardEvents.h"
#include "input/MouseEvents.h"
#include "input/TouchContacts.h"
#include "input/VirtualKeys.h"
#include "layers/Layers.h"
#include "layers/rendering/RoomDrawing.h"
#include "layers/sequences/SequenceEvents.h"
#include "layers/sequences/SequenceManager.h"
#include "media/VideoPlayer.h"
#include "network/Network.h"
#include "network/rollback/RunnerRollback.h"
#include "runtime/diagnostics/Exception.h"
#include "runtime/gc/GCCollect.h"
#include "runtime/instances/Instance.h"
#include "runtime/threads/JobManager.h"
#include "runtime/instances/NewRoom.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/memory/ScratchArena.h"
#include "runtime/threads/Timing.h"
#include "simulation/FrameClock.h"
#include "simulation/TimeSource.h"
#include "simulation/particles/ParticleSystem.h"
#include "wallpaper/NetworkManager.h"

#include <algorithm>
#include <climits>
#include <cmath>

int32_t FrameTargetRate = 60;
int32_t SwapInterval = 0;
uint8_t TimingMethod = 1;
uint8_t WaitingForDebugger = 0;
uint8_t Run_LogicOnly = 0;
FrameClockState Run_FrameClock;

namespace {

constexpr int32_t kDefaultRate = 60;
constexpr int64_t kSecond = 1000000;

Mutex s_gameLock;
// Whether some instance had a running timeline when the step began.
bool s_timelineRuns = false;
StepHook s_stepHook = nullptr;
StepContext s_stepContext;

// The game work, or the step hook in its place.
void GameWorkOrHook() {
    if (s_stepHook) {
        s_stepHook(s_stepContext);
    } else {
        Run_GameWork();
    }
}

// A clock rate as a whole number of frames, never beyond an int32.
int32_t TruncateRate(double rate) {
    if (!(rate >= 1)) return 1;
    return rate >= double(INT32_MAX) ? INT32_MAX : int32_t(rate);
}

// The rate the next frame is paced to; fixedRate and matchingAllowed tell how.
int32_t TargetRate(bool* fixedRate, bool* matchingAllowed) {
    *fixedRate = true;
    *matchingAllowed = true;
    if (g_GameData.version2) {
        if (GameSpeedClock.fps > 0) return TruncateRate(GameSpeedClock.GetFPS());
        *fixedRate = false;
        *matchingAllowed = false;
        return kDefaultRate;
    }
    if (!Run_Room) return kDefaultRate;
    // The room keeps the raised speed.
    if (Run_Room->speed < 1) Run_Room->speed = 1;
    return Run_Room->speed;
}

// The rate Run_Frame answers with: the game-speed clock's, or the room's.
int32_t NextRate() {
    if (g_GameData.version2) return TruncateRate(GameSpeedClock.GetFPS());
    if (!Run_Room) return kDefaultRate;
    return std::max(Run_Room->speed, 1);
}

void CountFrameSecond(int64_t now) {
    FrameClockState& clock = Run_FrameClock;
    if (now / kSecond != clock.fpsSecondStart / kSecond) {
        clock.fps = clock.fpsCount;
        clock.fpsSecondStart = now;
        clock.fpsCount = 0;
    }
    ++clock.fpsCount;
}

// The overlay's timing markers of the frame's phases, with their graph colours (0xAARRGGBB).
constexpr uint32_t kWaitColour = 0xFF804040;
constexpr uint32_t kCollectorColour = 0xFFFF0000;
constexpr uint32_t kInputColour = 0xFF00FF00;
constexpr uint32_t kUpdateColour = 0xFF0000FF;
constexpr uint32_t kDrawColour = 0xFF00FFFF;
constexpr uint32_t kScrollColour = 0xFF008080;

void Wait(const FramePacing& pacing) {
    DebugTimingScope timed(kWaitColour, "TimingWait");
    ProfilerScope profiled(PROFILER_INTERNAL, PROFILE_ROOM_SPEED_SYNC);
    int64_t wait = Run_RunQueuedTasks(pacing.wait);
    if (wait > 0) wait = std::max<int64_t>(0, wait - TVObjectBase::TrimPooled(wait));
    Timing_Wait(wait, true);
}

// Pending window size: applied every frame of the countdown, the device reset at its end.
void WindowSizeCountdown() {
    int32_t& countdown = Window_State.resetCountdown;
    if (countdown > 1) {
        GR_Apply_Window_Size();
        --countdown;
    } else if (countdown == 1) {
        GR_Display_Full_Reset();
        countdown = 0;
    }
}

// After each pass of the step: the deferred changes, and whether the step goes on.
bool DeferredPoint() {
    {
        ProfilerScope profiled(PROFILER_INTERNAL, PROFILE_UPDATE_ACTIVE_LISTS);
        Run_ApplyDeferredChanges();
    }
    return NewRoom == NEW_ROOM_NONE;
}

// Every active instance remembers where it was before the step moves it, and advances its image.
// The timeline flags are gathered in a local: only the timeline pass reads the answer, after the
// walk, and a store to a flag each instance could alias every field the walk reads.
void SavePreviousPositions(CRoom* room) {
    uint32_t flags = 0;
    room->ForEachActive<1>([&flags](CInstance* instance) {
        instance->xPrevious = instance->x;
        instance->yPrevious = instance->y;
        if (InstancePathState* path = instance->GetPathState()) path->pathPositionPrevious = path->pathPosition;
        flags |= instance->instanceFlags;
        instance->AdvanceImage();
    });
    s_timelineRuns = flags & INSTANCE_FLAG_TIMELINE_RUNNING;
}

// The room's sequences get each step event before the instances.
void BeginStep() {
    Room_UpdateLayers(Run_Room);
    g_SequenceManager.PerformEvent(Run_Room, EVENT_STEP, STEP_BEGIN);
    Run_StepEvents(STEP_BEGIN);
}
// The layer effects step first, so that a filter's time is current when the step's events read it.
void Step() {
    g_EffectsManager.Update(Run_Room);
    g_SequenceManager.PerformEvent(Run_Room, EVENT_STEP, STEP_NORMAL);
    Run_StepEvents(STEP_NORMAL);
}
// The message events of sprites that animated through their sequences in this step.
void SpriteMessageEvents() {
    Sequence_DispatchSpriteMessageEvents();
    Sequence_ClearSpriteMessageEvents();
}
void EndStep() {
    g_SequenceManager.PerformEvent(Run_Room, EVENT_STEP, STEP_END);
    Run_StepEvents(STEP_END);
}
void SequenceUpdate() { g_SequenceManager.UpdateRoom(Run_Room); }
void TimelineEvents() {
    if (s_timelineRuns) Run_TimelineEvents();
}
void Run_TimeSourceUpdate() { TimeSource_Update(Run_FrameClock.deltaTime); }

// The passes of the step in their order. Networking, timelines and time sources come between the
// begin step and the alarms; the joystick pass between keyboard and mouse; the room's sequences
// just before the step and the message events of sprites just after it; motion, boundary events,
// asynchronous results and collisions between the step and the end step; particles last of all.
// The profiler times a few of them under a category of their own.
struct StepPass {
    void (*run)();
    uint32_t profileCategory;
};
constexpr uint32_t kUnprofiled = PROFILE_CATEGORY_COUNT;
constexpr StepPass kStepPasses[] = {
    {BeginStep, PROFILE_HANDLE_STEP},
    {Network_Update, kUnprofiled},
    {TimelineEvents, kUnprofiled},
    {Run_TimeSourceUpdate, kUnprofiled},
    {Run_AlarmEvents, PROFILE_HANDLE_ALARM},
    {KeyboardEvents_Dispatch, kUnprofiled},
    {Run_JoystickEvents, kUnprofiled},
    {MouseEvents_Dispatch, kUnprofiled},
    {SequenceUpdate, kUnprofiled},
    {Step, PROFILE_HANDLE_STEP},
    {SpriteMessageEvents, kUnprofiled},
    {Run_MotionPass, PROFILE_INSTANCE_MOVEMENT},
    {Run_BoundaryEvents, PROFILE_HANDLE_OTHER},
    {Async_ProcessRequests, kUnprofiled},
    {Collision_EventPass, PROFILE_HANDLE_COLLISION},
    {EndStep, PROFILE_HANDLE_STEP},
    {ParticleSystem_UpdateAll, PROFILE_PARTICLES},
};

void RunPass(const StepPass& pass) {
    if (ProfilerActive && pass.profileCategory != kUnprofiled) {
        ProfilerScope profiled(PROFILER_INTERNAL, pass.profileCategory);
        pass.run();
        return;
    }
    pass.run();
}

}  // namespace

Mutex* Run_GetGameLock() {
    if (!s_gameLock.section) Mutex_Create(&s_gameLock, "g_pBufferMutex");
    return &s_gameLock;
}

FramePacing Run_ComputePacing(int32_t targetRate, int64_t used, bool fixedRate, bool matchingAllowed) {
    const FrameClockState& clock = Run_FrameClock;
    FramePacing pacing{0, SwapInterval};
    if (fixedRate) {
        float wait = float(kSecond) / float(std::max(targetRate, 1)) - float(used);
        wait = std::clamp(wait, 0.0f, float(kSecond));
        pacing.wait = int64_t(wait);
    }
    // A present that does not block cannot pace anything: the wait does, as after the fallback.
    if (TimingMethod == 0 || clock.sleepTimingFallback || !clock.presentBlocks) return pacing;
    pacing.swapInterval = clock.verticalSync ? 1 : 0;
    if (!matchingAllowed || targetRate < 1) return pacing;
    const double ratio = double(clock.displayRefreshRate) / double(targetRate);
    // The nearest whole number, ties going down.
    const double nearest = std::ceil(ratio - 0.5);
    if (std::fabs(ratio - nearest) < 0.1 && nearest < 5) {
        pacing.swapInterval = std::max(int32_t(nearest), pacing.swapInterval);
        pacing.wait = 0;
    }
    return pacing;
}

int64_t Run_RunQueuedTasks(int64_t budget) {
    if (g_pJobManager) budget = g_pJobManager->RunMainThreadJobs(budget);
    return std::max<int64_t>(budget, 0);
}

void Run_ResetFrameClocks() {
    FrameClockState& clock = Run_FrameClock;
    const int64_t now = Timing_Now();
    WaitingForDebugger = 0;
    clock.frameWorkStart = clock.pacedWorkStart = clock.fpsSecondStart = clock.lastGameWorkStart = now;
    clock.lastFrameStart = now;
    clock.fps = clock.fpsCount = 0;
    DebugTiming_Reset();
}

int32_t Run_Frame() {
    FrameClockState& clock = Run_FrameClock;
    ScratchArena_Reset();
    // The time the profiler spent on itself last frame is not the game's.
    const int64_t profilerOverhead = ProfilerActive ? Profiler::Overhead() : 0;
    Profiler::BeginFrame();
    // The frame reads one set of touch contacts, however many messages arrive while it runs.
    TouchContacts_BeginFrame();

    const int64_t now = Timing_Now();
    TimeSource_AdvanceRealTime(now - clock.lastFrameStart);
    clock.lastFrameStart = now;
    clock.frameWorkStart = std::min(clock.frameWorkStart, now);
    clock.pacedWorkStart = std::min(clock.pacedWorkStart, now);

    if (g_GameData.version2) GameSpeedClock.Tick();
    bool fixedRate, matchingAllowed;
    FrameTargetRate = TargetRate(&fixedRate, &matchingAllowed);
    clock.presentBlocks = GR_D3D_PresentBlocks();
    int64_t due = now;
    if (clock.waitEnabled) {
        const FramePacing pacing = Run_ComputePacing(FrameTargetRate, now - clock.pacedWorkStart - profilerOverhead, fixedRate, matchingAllowed);
        SwapInterval = pacing.swapInterval;
        due = now + pacing.wait;
        Wait(pacing);
    }
    if (g_Runner.running == 0) {
        Profiler::EndFrame();
        return kDefaultRate;
    }

    // The game work begins after the wait: the next frame's wait counts from here, or from when
    // this one was due if the thread woke late (by at most a frame: the wait never goes below 0).
    clock.frameWorkStart = Timing_Now();
    clock.pacedWorkStart = std::min(clock.frameWorkStart, due);
    CountFrameSecond(clock.frameWorkStart);

    MutexLock lock(Run_GetGameLock());
    Audio_Tick();
    const bool ended = Exception_GuardEntry([] {
        if (WaitingForDebugger) return false;
        WindowSizeCountdown();
        GR_D3D_Start_Frame();
        DebugOverlay_BeginFrame();
        g_RenderStates.ApplyAll();
        if (ProfilerActive) {
            Profiler::BeginStep();
            GameWorkOrHook();
            Profiler::EndStep();
        } else {
            GameWorkOrHook();
        }
        if (NewRoom == NEW_ROOM_NONE) {
            if (NetworkManager* wallpaper = NetworkManager_Get()) wallpaper->Process();
        }
        DebugOverlay_EndFrame();
        GR_D3D_Finish_Frame(NewRoom < 0 && g_GameState.drawEventsEnabled && !Run_LogicOnly);
        return Run_HandleRoomChange();
    });
    Profiler::EndFrame();
    Debug_Update();
    if (ended) return kDefaultRate;
    lock.MutexLock_Release();
    ++g_GameState.frameCounter;
    return NextRate();
}

void Run_GameWork() {
    FrameClockState& clock = Run_FrameClock;
    clock.deltaTime = clock.frameWorkStart - clock.lastGameWorkStart;
    clock.lastGameWorkStart = clock.frameWorkStart;
    DebugOverlay_BeginTiming(kCollectorColour, "Garbage Collector");
    DebugOverlay_EndTiming();
    // A queued game load replaces the rooms here, while no event code runs.
    Game_ApplyQueuedLoad();

    Run_UpdateInput();
    if (g_GameOptions.pauseWhenInactive && !Window_State.focus) return;

    Run_Update();
    if (NewRoom != NEW_ROOM_NONE) return;
    Run_Draw();
    if (!Run_LogicOnly) VirtualKey_Draw();
    Video_Update();
    if (NewRoom == NEW_ROOM_NONE) Run_CollectGarbage();
}

void Run_Update() {
    DebugTimingScope timed(kUpdateColour, "Update");
    if (Run_Room) SavePreviousPositions(Run_Room);
    for (const StepPass& pass : kStepPasses) {
        RunPass(pass);
        if (!DeferredPoint()) return;
    }
}

void Run_Draw() {
    if (g_TextureLoadManager) g_TextureLoadManager->Update();
    if (NewRoom != NEW_ROOM_NONE) return;
    {
        DebugTimingScope timed(kDrawColour, "Draw");
        if (Run_Room) Run_Room->RemoveDestroyedInstances(false);
        if (Run_LogicOnly) {
            Draw_PreDrawEvent();
            Run_ApplyDeferredChanges();
            View_UpdateAll();
        } else if (g_GameState.drawEventsEnabled) {
            Draw_Screen();
            Run_ApplyDeferredChanges();
        }
    }
    DebugTimingScope timed(kScrollColour, "Scroll");
    if (Run_Room) Run_Room->ScrollBackgrounds();
    Run_ApplyDeferredChanges();
    ++Run_FrameClock.drawnFrameCounter;
}

void Run_CollectGarbage() {
    if (NewRoom != NEW_ROOM_NONE) return;
    DebugTimingScope timed(kCollectorColour, "Garbage Collector");
    GC_Collect(-1);
}

void Run_SetStepHook(StepHook hook) { s_stepHook = hook; }

StepContext& Run_GetStepContext() { return s_stepContext; }

void Run_FrameStart() {
    FrameClockState& clock = Run_FrameClock;
    s_stepContext.deltaTime = clock.frameWorkStart - clock.lastGameWorkStart;
    clock.lastGameWorkStart = clock.frameWorkStart;
    g_RenderStates.ApplyAll();
}

void Run_UpdateInput() {
    DebugTimingScope timed(kInputColour, "IO&Tavi");
    IO_Update();
    Run_UpdatePauseEvent();
}

void Run_UpdateFromHook(const StepContext& context) {
    Run_FrameClock.deltaTime = context.deltaTime;
    Run_Update();
}

void Run_DrawPhase() {
    if (NewRoom != NEW_ROOM_NONE) return;
    Run_DestroyConfirmedInstances();
    Run_Draw();
    if (!Run_LogicOnly) VirtualKey_Draw();
    Video_Update();
}

bool Run_ChangeRoom() { return Run_HandleRoomChange(); }

bool Run_HandleRoomChange() {
    switch (NewRoom) {
    case NEW_ROOM_NONE:
        return false;
    case NEW_ROOM_GAME_END:
    case NEW_ROOM_ABORT:
        g_Runner.running = 0;
        return true;
    case NEW_ROOM_RESTART:
        Run_GameEnd();
        Gamepad_AnnounceAll();
        Run_GameStart();
        Debug_ReinsertBreakpoints();
        return false;
    default:
        if (NewRoom >= 0) Run_SwitchRoom(NewRoom);
        Debug_ReinsertBreakpoints();
        return false;
    }
}
