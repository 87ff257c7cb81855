/*
 * Creates a local rollback game by running the same steps in order: runner flags and game state,
 * input definition, session object, session start, step hook, players. Both creation functions go
 * through PrepareGame and AddPlayers and differ in how the session is started between them. All of
 * it works on g_RollbackState, whose session must exist before anything is started or added. The
 * input definition is settled first because its size in bytes is handed to the sync test.
 */
#include "network/rollback/RollbackGame.h"

#include "core/collision/CollisionTree.h"
#include "core/frame/FrameLoop.h"
#include "functions/Random.h"
#include "network/RollbackState.h"
#include "network/rollback/ManagedFrame.h"
#include "network/rollback/OVSessionListener.h"
#include "network/rollback/RollbackInput.h"
#include "network/rollback/RollbackPlayerInfo.h"
#include "network/rollback/RunnerRollback.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"

namespace {

// What every new game sets up before its session exists. A game torn down before keeps its
// reset request and its sent start event: the new one clears both and makes its players again.
void PrepareGame(int32_t numPlayers, int32_t sessionType) {
    RollbackState& state = g_RollbackState;
    Rollback_MarkGameCreated();
    state.resetRequested = false;
    state.startEventSent = false;
    state.createPlayersPending = true;
    state.numPlayers = numPlayers;
    state.sessionType = sessionType;
    // Comes before any session start: StartSyncTest takes the input size this computes. A
    // definition the game already gave is kept and only sorted and measured.
    RollbackInput_DefaultDefinition();
    // Assigning here also destroys the session of an earlier game, if one is left.
    state.session = std::make_unique<RollbackSession>();
}

// Player i is local for i = 0 and remote otherwise, a guest but for player 0; each gets the
// default preferences when some were set.
void AddPlayers(int32_t numPlayers) {
    RollbackState& state = g_RollbackState;
    state.localPlayer = 0;
    for (int32_t i = 0; i < numPlayers; ++i) {
        Rollback_AddPlayerInfo(i, i != 0);
        // The second number counts from 1 while the player info counts from 0: i = 0 gives {0, 1}
        // and i = 2 gives {1, 3}.
        const RollbackPlayer player{i == 0 ? 0 : 1, i + 1};
        int32_t handle = -1;
        state.session->AddPlayer(&player, handle);
        if (!state.defaultPrefs.present) continue;
        // Only a single-player session with one player takes the call without an index. A sync
        // test of one player still names player 0.
        const int32_t result =
            numPlayers == 1 && state.sessionType == ROLLBACK_SESSION_SINGLE_PLAYER
                ? state.session->SetPlayerPrefs(state.defaultPrefs.data, state.defaultPrefs.size)
                : state.session->SetPlayerPrefsFor(state.defaultPrefs.data, state.defaultPrefs.size, i);
        // A failure is reported and the loop goes on, so the player stays added and the remaining
        // ones are still made.
        if (result != ROLLBACK_OK) Error_ReportText("rollback_create_game failed to set the default player preferences.");
    }
}

}  // namespace

void Rollback_MarkGameCreated() {
    Run_SetRollbackActive(true);
    g_RollbackState.gameCreated = true;
    Random_SetSeedLocked(true);
    Collision_SetExclusionBit();
}

bool Rollback_CreateLocalGame(int32_t numPlayers, bool syncTest) {
    RollbackState& state = g_RollbackState;
    PrepareGame(numPlayers, syncTest ? ROLLBACK_SESSION_SYNC_TEST : ROLLBACK_SESSION_SINGLE_PLAYER);
    if (syncTest) {
        g_DebugConsole->Output("Starting in local synctest mode, all events will fire twice.\n");
        if (state.session->StartSyncTest(Rollback_GetSessionListener(), numPlayers, RollbackInput_InputSize(),
                                         state.manualStart, state.usePlayerPrefs) != ROLLBACK_OK) {
            // Nothing after this point has run yet, so there is no step hook or player to undo.
            state.session.reset();
            return false;
        }
        state.session->SetRandomInput(state.randomInput);
        Run_SetStepHook(Rollback_StepHook);
        // Set for the sync test only; the single-player branch leaves managed handling as it is.
        Run_SetRollbackManaged(true);
    } else {
        g_DebugConsole->Output("Starting in single player mode.\n");
        state.session->StartSinglePlayer(Rollback_GetSessionListener(), state.manualStart, state.usePlayerPrefs);
        Run_SetStepHook(Rollback_StepHook);
    }
    AddPlayers(numPlayers);
    return true;
}

void Rollback_CreateGameOn(std::unique_ptr<Backend> backend, int32_t numPlayers, int32_t sessionType) {
    PrepareGame(numPlayers, sessionType);
    // The session takes ownership of the backend, so the caller's pointer is empty afterwards.
    // PrepareGame has to run first, since it makes the session used here.
    g_RollbackState.session->Start(std::move(backend));
    Run_SetStepHook(Rollback_StepHook);
    Run_SetRollbackManaged(true);
    AddPlayers(numPlayers);
}
