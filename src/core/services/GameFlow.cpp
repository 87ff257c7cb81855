/*
 * Raises the running flag and resets the frame clocks at start; the other functions do nothing or
 * answer a fixed value, so callers must cope with a null room speed.
 */
#include "core/services/GameFlow.h"

#include "core/FrameLoop.h"
#include "core/Runner.h"

bool Game_Prepare() { return true; }

void Run_Start() {
    // A flag that is already nonzero keeps its value.
    if (g_Runner.running == 0) g_Runner.running = 1;
    Run_ResetFrameClocks();
}

void Run_GameStart() {}
void Run_SwitchRoom(int32_t) {}
void Run_GameEnd() {}
void Run_GameEndSequence() {}
void Run_ApplyDeferredChanges() {}
int32_t* Run_CurrentRoomSpeed() { return nullptr; }
void Run_RemoveDestroyedInstances() {}
void Event_ForEachPassInstance(int32_t, int32_t, int64_t, PassVisitor, void*) {}
void Event_DispatchPass(int32_t, int32_t) {}
void Event_Perform(CInstance*, CInstance*, int32_t, int32_t) {}
void Event_PerformAll(int32_t, int32_t) {}
