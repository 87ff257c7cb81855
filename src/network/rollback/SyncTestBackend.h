#pragma once

#include "network/rollback/GameInput.h"
#include "network/rollback/LocalBackend.h"
#include "network/rollback/Sync.h"

#include <vector>

// Every player runs in this process, and every frame is simulated twice: after each frame the
// previous frame's state is loaded, the frame runs again with the same inputs and its frame number
// and checksum must match, so that game code that is not deterministic shows at once.
class SyncTestBackend final : public LocalBackend {
public:
    // The counts must have been checked (RollbackSession::StartSyncTest).
    SyncTestBackend(SessionListener* listener, int32_t playerCount, int32_t inputSize, bool manualStart,
                    bool usePlayerPrefs);

    int32_t AddPlayer(const RollbackPlayer* player, int32_t& handle) override;
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) override;
    int32_t SynchronizeInput(uint8_t* out, int32_t size, int32_t& disconnectFlags) override;
    int32_t AdvanceFrame() override;
    int32_t SetRandomInput(bool on) override;
    int32_t SyncOnFrame(int32_t) override;
    int32_t SetPlayerPrefsFor(const uint8_t* data, uint32_t size, int32_t player) override;
    int32_t GetConfirmedFrame() override;

private:
    // The frame last run forward, kept to compare its replay with.
    struct CheckedFrame {
        int32_t frame = 0;
        uint32_t checksum = 0;
        std::vector<uint8_t> state;
        std::vector<GameInput> savedInputs;
    };

    // Reports a mismatch and asks an attached debugger to stop here; verification goes on.
    static void ReportMismatch(const char* line);

    Sync sync_;
    int32_t playerCount_;
    int32_t inputSize_;
    int32_t lastVerifiedFrame_ = 0;
    int32_t syncFrame_ = -1;
    bool rollingBack_ = false;
    bool randomInput_ = true;
    std::vector<GameInput> currentInputs_;
    std::vector<GameInput> lastInputs_;
    CheckedFrame saved_;
};
