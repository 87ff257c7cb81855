/*
 * Runs one engine frame of a rollback game around the session. The hook swaps in the simulation's
 * random generator, lets the session idle, then steps the engine plainly before the game runs, or
 * hands in local input and runs a managed frame once it does, and draws. Rollback_RunManagedFrame
 * samples no local input and draws nothing, so replayed frames can use it as well. Resets, room
 * changes and frame syncs asked for during a step are flags, read after the step has returned.
 */
#include "network/rollback/ManagedFrame.h"

#include "core/frame/FrameLoop.h"
#include "functions/Random.h"
#include "network/RollbackState.h"
#include "network/rollback/PlayerObjects.h"
#include "network/rollback/RollbackInput.h"
#include "network/rollback/RollbackPrefs.h"
#include "network/rollback/RollbackSerializer.h"
#include "network/rollback/RunnerRollback.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/instances/NewRoom.h"
#include "runtime/threads/Timing.h"

namespace {

// The engine generator takes the simulation's state, which seeding may not change.
void EnterSimulation(RandomState& outside) {
    // The outside state has to be saved first, because the restore overwrites the engine
    // generator.
    Random_SaveState(&outside);
    Random_RestoreState(&g_RollbackState.simulationRandomState);
    Random_SetSeedLocked(true);
}

// The simulation's state is kept aside and the engine generator goes back to the outside one.
void LeaveSimulation(const RandomState& outside) {
    // Reads the simulation's progress out before the outside state replaces it; otherwise the next
    // frame would draw the same random numbers again.
    Random_SaveState(&g_RollbackState.simulationRandomState);
    Random_SetSeedLocked(false);
    Random_RestoreState(&outside);
}

void ResetGame() {
    RollbackState& state = g_RollbackState;
    g_DebugConsole->Output("Resetting the game state\n");
    state.session.reset();
    state.createPlayersPending = true;
    state.configured = false;
    state.gameRunning = false;
    state.lateJoin = false;
    state.numPlayers = 0;
    state.playerObjects.clear();
    state.playerInfo.clear();
    state.localPlayer = -1;
    state.sessionType = ROLLBACK_SESSION_NONE;
    state.currentFrame = 0;
    state.eventId = 0;
    Rollback_SetEventParam(nullptr);
    state.usePlayerPrefs = false;
    state.defaultPrefs = RollbackPrefsRecord{};
    state.playerPrefs.clear();
    Run_SetStepHook(nullptr);
    Run_SetRollbackManaged(false);
    RollbackInput_Clear();
}

// A running game's frame before drawing: the start event, the player objects, then the managed
// frame once the session has the local input.
void RunningFrame() {
    RollbackState& state = g_RollbackState;
    if (!state.startEventSent) {
        state.startEventSent = true;
        Rollback_SendStartEvent(true, state.lateJoin);
        // The start event may have asked for another room. The frame's work stops here and the
        // player objects wait for a later frame, while startEventSent keeps the event from being
        // sent twice.
        if (NewRoom != NEW_ROOM_NONE) return;
    }
    if (state.createPlayersPending) {
        state.createPlayersPending = false;
        Rollback_CheckManagedReferences();
        if (!state.lateJoin) Rollback_CreatePlayerObjects();
    }
    if (state.localPlayer == -1) {
        Rollback_RunManagedFrame();
        return;
    }
    ByteBuffer& local = RollbackInput_SampleLocal();
    // If the session refuses the input, the managed frame is skipped and currentFrame stays, so a
    // later hook call tries the same frame again; drawing still follows.
    if (state.session->AddLocalInput(state.localPlayer, local.data(), local.size()) == ROLLBACK_OK)
        Rollback_RunManagedFrame();
}

// The draw phase runs with the outside generator, and managed instances may not change in it.
void DrawWithOutsideRandom(RandomState& outside) {
    LeaveSimulation(outside);
    {
        ManagedObjectGuardScope guard("Managed object can't be changed during the draw event");
        Run_DrawPhase();
    }
    // Refills outside with the generator as drawing left it, so the hook's final LeaveSimulation
    // keeps the numbers drawn meanwhile. The simulation's own sequence does not move, which a
    // replay without drawing depends on.
    EnterSimulation(outside);
}

}  // namespace

void Rollback_StepHook(StepContext& context) {
    RollbackState& state = g_RollbackState;
    // Handled before the generators are swapped, so this early return has nothing to put back.
    if (state.resetRequested) {
        ResetGame();
        return;
    }
    if (!state.session) return;
    RandomState outside;
    EnterSimulation(outside);
    Run_FrameStart();
    state.session->Idle();
    bool simulate = true;
    // While a wait lasts, the session still idles but input, step and drawing are left out; 0
    // means no wait.
    if (state.waitUntil > 0) {
        if (Timing_Now() < state.waitUntil) {
            simulate = false;
        } else {
            state.waitUntil = 0;
        }
    }
    if (simulate) {
        Run_UpdateInput();
        if (!state.gameRunning) {
            ManagedObjectGuardScope guard("Managed object can't be changed before the game has started");
            Run_UpdateFromHook(context);
        } else {
            RunningFrame();
        }
        DrawWithOutsideRandom(outside);
    }
    Run_CollectGarbage();
    LeaveSimulation(outside);
}

bool Rollback_RunManagedFrame() {
    RollbackState& state = g_RollbackState;
    if (!state.session) return false;
    ByteBuffer& synced = RollbackInput_SyncedInputs();
    int32_t disconnectFlags = 0;
    if (state.session->SynchronizeInput(synced.data(), synced.size(), disconnectFlags) != ROLLBACK_OK) return false;
    // The synchronised bytes must be handed out before the step, which reads them as the players'
    // input.
    RollbackInput_Distribute();
    Run_UpdateFromHook(Run_GetStepContext());
    if (state.resetRequested) return false;
    // The step does not count: currentFrame is not raised and a room change is dropped, so the
    // same frame number runs again.
    if (state.syncOnFrameRequested) {
        g_DebugConsole->Output("sync_on_frame called from user, so rerun frame: %lld.\n",
                               static_cast<long long>(state.currentFrame));
        state.syncOnFrameRequested = false;
        NewRoom = NEW_ROOM_NONE;
        return false;
    }
    if (NewRoom != NEW_ROOM_NONE) {
        // A room change needs the session's consent. A backend that keeps the default SyncOnFrame
        // answers ROLLBACK_UNSUPPORTED, so the change is dropped and the frame is run again.
        if (state.session->SyncOnFrame(1) != ROLLBACK_OK) {
            g_DebugConsole->Output("Failed sync_on_frame: %lld, skip changing rooms to %d and rerun the frame.\n",
                                   static_cast<long long>(state.currentFrame), NewRoom);
            NewRoom = NEW_ROOM_NONE;
            return false;
        }
        g_DebugConsole->Output("Success sync_on_frame: %lld, change room to %d.\n",
                               static_cast<long long>(state.currentFrame), NewRoom);
    }
    // Raised before the room change, so objects created in the new room already see the new frame
    // number.
    ++state.currentFrame;
    Run_SetRollbackFrame(state.currentFrame);
    Run_SetConfirmedFrame(state.session->GetConfirmedFrame());
    if (NewRoom != NEW_ROOM_NONE) {
        if (Run_ChangeRoom()) return false;
        Rollback_CheckManagedReferences();
        Rollback_CreatePlayerObjects();
        Rollback_SendStartEvent(false, false);
    }
    state.session->AdvanceFrame();
    return true;
}

void Rollback_RequestReset() {
    // Only flags are set, because the request can come from inside a step that still uses the
    // session; the next hook call does the teardown.
    g_RollbackState.resetRequested = true;
    g_RollbackState.gameRunning = false;
}
