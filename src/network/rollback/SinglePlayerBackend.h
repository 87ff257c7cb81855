#pragma once

#include "network/rollback/GameInput.h"
#include "network/rollback/LocalBackend.h"

// One local player, run straight through: nothing is saved or replayed, every frame is confirmed
// once it has run.
class SinglePlayerBackend final : public LocalBackend {
public:
    SinglePlayerBackend(SessionListener* listener, bool manualStart, bool usePlayerPrefs)
        : LocalBackend(listener, manualStart, usePlayerPrefs) {}

    int32_t AddPlayer(const RollbackPlayer* player, int32_t& handle) override;
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) override;
    int32_t SynchronizeInput(uint8_t* out, int32_t size, int32_t& disconnectFlags) override;
    int32_t AdvanceFrame() override;
    int32_t GetConfirmedFrame() override { return frame_; }
    // A room change in single-player play always synchronises.
    int32_t SyncOnFrame(int32_t) override { return ROLLBACK_OK; }

private:
    int32_t frame_ = -1;
    GameInput input_;
};
