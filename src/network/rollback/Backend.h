#pragma once

#include "network/rollback/RollbackResult.h"

#include <cstdint>

// What AddPlayer receives: the player number counts from 1; the flag is passed along unread.
struct RollbackPlayer {
    int32_t flag = 0;
    int32_t number = 0;
};

// A way of running a rollback session. Operations a backend does not offer answer
// ROLLBACK_UNSUPPORTED; the frame operations default to success.
class Backend {
public:
    virtual ~Backend() = default;
    // Once per managed frame.
    virtual int32_t Idle() { return ROLLBACK_OK; }
    virtual int32_t AddPlayer(const RollbackPlayer* player, int32_t& handle) = 0;
    // ORs at most the backend's input size of bytes into the handle's input of this frame.
    virtual int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) = 0;
    // Writes this frame's inputs of every player, at most size bytes.
    virtual int32_t SynchronizeInput(uint8_t* out, int32_t size, int32_t& disconnectFlags) = 0;
    virtual int32_t AdvanceFrame() { return ROLLBACK_OK; }
    virtual int32_t SetFrameDelay(int32_t) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t SetRandomInput(bool) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t SyncOnFrame(int32_t) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t StartGame() { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t Chat(const char*, int32_t) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t SetPlayerPrefsFor(const uint8_t*, uint32_t, int32_t) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t SetPlayerPrefs(const uint8_t*, uint32_t) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t SetExtraLatency(int32_t) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t GetConfirmedFrame() { return -1; }
};
