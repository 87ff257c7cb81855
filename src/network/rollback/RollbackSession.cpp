/*
 * Holds at most one backend and passes every rollback operation on to it. A start call builds its
 * backend completely before handing it to Replace, so arguments that are refused leave the running
 * backend in place. The operations below it keep no state of their own: they test the backend
 * pointer, forward the arguments and return the backend's answer unchanged.
 */
#include "network/rollback/RollbackSession.h"

#include "network/rollback/SinglePlayerBackend.h"
#include "network/rollback/SyncTestBackend.h"

#include <utility>

// Passing null is allowed and empties the session, after which the operations answer as they do
// before any start.
void RollbackSession::Replace(std::unique_ptr<Backend> backend) {
    // The exchange installs the new backend first, so code that runs while the old one is being
    // destroyed and comes back to this session reaches the new backend, not one that is half torn
    // down.
    std::unique_ptr<Backend> old = std::exchange(backend_, std::move(backend));
    old.reset();
}

int32_t RollbackSession::StartSinglePlayer(SessionListener* listener, bool manualStart, bool usePlayerPrefs) {
    Replace(std::make_unique<SinglePlayerBackend>(listener, manualStart, usePlayerPrefs));
    return ROLLBACK_OK;
}

int32_t RollbackSession::StartSyncTest(SessionListener* listener, int32_t playerCount, int32_t inputSize,
                                       bool manualStart, bool usePlayerPrefs) {
    // The range is tested before the input size, so a call that is wrong in both answers with the
    // player code.
    if (playerCount < 1 || playerCount > GameInput::kMaxBytes) return ROLLBACK_PLAYER_OUT_OF_RANGE;
    GameInput probe;
    // The probe is thrown away. It is initialised only to let the input record itself decide
    // whether it accepts this size, which keeps the size rule in one place.
    if (!probe.Init(nullptr, inputSize)) return ROLLBACK_NOT_ALLOWED;
    Replace(std::make_unique<SyncTestBackend>(listener, playerCount, inputSize, manualStart, usePlayerPrefs));
    return ROLLBACK_OK;
}

// Every forwarding operation: the backend's answer, or the no-session code without one.
#define ROLLBACK_FORWARD(call, none) return backend_ ? backend_->call : (none)

int32_t RollbackSession::Idle() { ROLLBACK_FORWARD(Idle(), ROLLBACK_NO_SESSION); }
int32_t RollbackSession::AddPlayer(const RollbackPlayer* player, int32_t& handle) {
    // Without a backend the handle is left as the caller had it, so the returned code must be
    // tested before the handle is used.
    ROLLBACK_FORWARD(AddPlayer(player, handle), ROLLBACK_NO_SESSION);
}
int32_t RollbackSession::AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) {
    ROLLBACK_FORWARD(AddLocalInput(handle, bytes, size), ROLLBACK_NO_SESSION);
}
int32_t RollbackSession::SynchronizeInput(uint8_t* out, int32_t size, int32_t& disconnectFlags) {
    // Neither the output bytes nor the disconnect flags are written when there is no backend.
    ROLLBACK_FORWARD(SynchronizeInput(out, size, disconnectFlags), ROLLBACK_NO_SESSION);
}
int32_t RollbackSession::AdvanceFrame() { ROLLBACK_FORWARD(AdvanceFrame(), ROLLBACK_NO_SESSION); }
int32_t RollbackSession::SetFrameDelay(int32_t frames) { ROLLBACK_FORWARD(SetFrameDelay(frames), ROLLBACK_NO_SESSION); }
int32_t RollbackSession::SetRandomInput(bool on) { ROLLBACK_FORWARD(SetRandomInput(on), ROLLBACK_NO_SESSION); }
int32_t RollbackSession::SyncOnFrame(int32_t value) { ROLLBACK_FORWARD(SyncOnFrame(value), ROLLBACK_NO_SESSION); }
int32_t RollbackSession::StartGame() { ROLLBACK_FORWARD(StartGame(), ROLLBACK_NO_SESSION); }
int32_t RollbackSession::Chat(const char* text, int32_t toPlayer) {
    ROLLBACK_FORWARD(Chat(text, toPlayer), ROLLBACK_NO_SESSION);
}
int32_t RollbackSession::SetPlayerPrefsFor(const uint8_t* data, uint32_t size, int32_t player) {
    ROLLBACK_FORWARD(SetPlayerPrefsFor(data, size, player), ROLLBACK_NO_SESSION);
}
int32_t RollbackSession::SetPlayerPrefs(const uint8_t* data, uint32_t size) {
    ROLLBACK_FORWARD(SetPlayerPrefs(data, size), ROLLBACK_NO_SESSION);
}
int32_t RollbackSession::SetExtraLatency(int32_t milliseconds) {
    ROLLBACK_FORWARD(SetExtraLatency(milliseconds), ROLLBACK_NO_SESSION);
}
// The one operation whose answer is a frame number instead of a status, and the reason the macro
// takes its no-session value as a parameter.
int32_t RollbackSession::GetConfirmedFrame() { ROLLBACK_FORWARD(GetConfirmedFrame(), -1); }

#undef ROLLBACK_FORWARD
