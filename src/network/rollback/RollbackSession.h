#pragma once

#include "network/rollback/Backend.h"

#include <memory>
#include <utility>

class SessionListener;

// The one object through which the runner drives deterministic, frame-locked play: every operation
// goes to the current backend, and without one answers ROLLBACK_NO_SESSION (GetConfirmedFrame -1).
class RollbackSession {
public:
    // Each replaces the current backend (the new one is in place before the old one goes).
    int32_t StartSinglePlayer(SessionListener* listener, bool manualStart, bool usePlayerPrefs);
    // Keeps the current backend and answers ROLLBACK_PLAYER_OUT_OF_RANGE for a player count
    // outside 1 to GameInput::kMaxBytes, and ROLLBACK_NOT_ALLOWED for an input size the input
    // record refuses (after its assertion).
    int32_t StartSyncTest(SessionListener* listener, int32_t playerCount, int32_t inputSize, bool manualStart,
                          bool usePlayerPrefs);

    // A backend of the caller's: transports other than the local ones.
    void Start(std::unique_ptr<Backend> backend) { Replace(std::move(backend)); }

    int32_t Idle();
    int32_t AddPlayer(const RollbackPlayer* player, int32_t& handle);
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size);
    int32_t SynchronizeInput(uint8_t* out, int32_t size, int32_t& disconnectFlags);
    int32_t AdvanceFrame();
    int32_t SetFrameDelay(int32_t frames);
    int32_t SetRandomInput(bool on);
    int32_t SyncOnFrame(int32_t value);
    int32_t StartGame();
    int32_t Chat(const char* text, int32_t toPlayer);
    int32_t SetPlayerPrefsFor(const uint8_t* data, uint32_t size, int32_t player);
    int32_t SetPlayerPrefs(const uint8_t* data, uint32_t size);
    int32_t SetExtraLatency(int32_t milliseconds);
    int32_t GetConfirmedFrame();

private:
    void Replace(std::unique_ptr<Backend> backend);

    std::unique_ptr<Backend> backend_;
};
