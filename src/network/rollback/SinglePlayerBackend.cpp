/*
 * Runs a session for a single local player without saving or replaying. Input gathers in one
 * buffer through AddLocalInput, is read by SynchronizeInput, and is cleared by AdvanceFrame so
 * that it does not leak into the next frame.
 */
#include "network/rollback/SinglePlayerBackend.h"

#include "network/rollback/InputBytes.h"

#include <cstring>

int32_t SinglePlayerBackend::AddPlayer(const RollbackPlayer* player, int32_t& handle) {
    if (!player || player->number != 1) return ROLLBACK_PLAYER_OUT_OF_RANGE;
    handle = 0;
    return ROLLBACK_OK;
}

int32_t SinglePlayerBackend::AddLocalInput(int32_t, const uint8_t* bytes, int32_t size) {
    if (!running_) return ROLLBACK_NOT_RUNNING;
    Rollback_OrInput(input_.bits, bytes, size, GameInput::kMaxBytes);
    return ROLLBACK_OK;
}

int32_t SinglePlayerBackend::SynchronizeInput(uint8_t* out, int32_t size, int32_t& disconnectFlags) {
    if (out) std::memcpy(out, input_.bits, size_t(Rollback_ClampSize(size, GameInput::kMaxBytes)));
    disconnectFlags = 0;
    return ROLLBACK_OK;
}

int32_t SinglePlayerBackend::AdvanceFrame() {
    // Starts at -1, so the first completed frame is confirmed as 0.
    ++frame_;
    std::memset(input_.bits, 0, sizeof input_.bits);
    return ROLLBACK_OK;
}
