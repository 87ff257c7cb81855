#pragma once

#include "runtime/threads/Mutex.h"

#include <cstdint>

// One frame of the game: pacing to the target rate, then under the game lock the input, the step
// with its passes in their fixed order, drawing, the collector step, the present and the pending
// room change.

// Frames per second that the frame is paced to; 60 at start.
extern int32_t FrameTargetRate;
// Vertical blanks per present chosen for this frame; read by the present.
extern int32_t SwapInterval;
// 1 lets the pacing match vertical sync, 0 switches matching off (display_set_timing_method).
extern uint8_t TimingMethod;
// Set by the debugger link while it holds the game paused: the game work is skipped.
extern uint8_t WaitingForDebugger;
// Set by a test harness that steps only the game's logic, many frames fast: each frame runs its
// input, step, room changes and collector as always, but nothing is drawn or presented and of the
// Draw events only the pre-draw event runs: games place their cameras there, and the step reads the
// mouse's room position through the views. Game code that reads what its other Draw events
// computed sees it stale.
extern uint8_t Run_LogicOnly;

// The frame loop's clocks and counters.
struct FrameClockState {
    int64_t frameWorkStart = 0;      // when the previous frame's game work began, microseconds
    // What the next wait counts from: the previous game work's start, or the end its wait was due
    // at when the thread woke late, so that late wakes do not add up to a slower rate.
    int64_t pacedWorkStart = 0;
    int64_t lastFrameStart = 0;      // start of the previous Run_Frame
    int64_t lastGameWorkStart = 0;   // start of the previous game work, for delta_time
    int64_t deltaTime = 0;           // microseconds between the starts of the last two game works
    int32_t fps = 0;                 // frames counted in the last whole second
    int32_t fpsCount = 0;
    int64_t fpsSecondStart = 0;
    int32_t drawnFrameCounter = 0;   // raised by every scroll phase
    bool verticalSync = true;
    bool sleepTimingFallback = false;  // the display gave up pacing by vertical sync
    bool presentBlocks = false;  // the present waits for vertical blanks (asked every frame)
    float displayRefreshRate = 60.0f;
    bool waitEnabled = true;  // a debugger command can switch the wait off
};

// Owned by the frame loop.
extern FrameClockState Run_FrameClock;

// The lock held for the game work of every frame; buffer access from other threads takes it too.
Mutex* Run_GetGameLock();

// What the pacing decided for one frame: microseconds to wait and the present's interval.
struct FramePacing {
    int64_t wait;
    int32_t swapInterval;
};

// The wait is the target period less the time used since the previous game work began, clamped to
// 0 .. 1 s (single precision, truncated); none for a game without a fixed rate. Unless matching is
// off, the display fell back to sleeping or the present does not block, a refresh rate within 0.1
// of a multiple below 5 of the target rate lets vertical sync pace the frame instead.
FramePacing Run_ComputePacing(int32_t targetRate, int64_t used, bool fixedRate, bool matchingAllowed);

// Paces, then runs one frame of game work; returns the next target rate.
int32_t Run_Frame();
void Run_GameWork();
// The step: every pass in order, each followed by the deferred changes; stops early once a room
// change is pending.
void Run_Update();
void Run_Draw();
void Run_CollectGarbage();
// Applies the pending room change; true when the game ends (the running flag falls).
bool Run_HandleRoomChange();

// The rollback hooks. A step hook, once installed, runs in place of the frame's game work and
// drives the pieces of it below itself; the audio tick, the wallpaper link and the debugger's
// update stay outside as before.
struct StepContext {
    // Microseconds between the starts of the last two frames that the hook ran.
    int64_t deltaTime = 0;
};
using StepHook = void (*)(StepContext& context);
// None restores the ordinary game work.
void Run_SetStepHook(StepHook hook);
StepContext& Run_GetStepContext();
// Measures the time since the previous frame start and sends every render state to the device again.
void Run_FrameStart();
// The frame's input update and pause-event bookkeeping.
void Run_UpdateInput();
// The update step (Run_Update) with the context's time step.
void Run_UpdateFromHook(const StepContext& context);
// Unless a room change is pending: the pending-destroy instances whose frame is confirmed go, then
// the drawing, scrolling, video update and deferred changes.
void Run_DrawPhase();
// Carries out the pending room change; true when the game ends.
bool Run_ChangeRoom();

// Runs the main thread's queued jobs within the budget (microseconds); returns the budget left,
// at least 0.
int64_t Run_RunQueuedTasks(int64_t budget);

// The frame clocks start now (game start).
void Run_ResetFrameClocks();

