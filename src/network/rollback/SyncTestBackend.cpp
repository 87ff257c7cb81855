/*
 * Checks that the simulation is deterministic by running frames a second time and comparing
 * checksums. SynchronizeInput hands out the inputs and remembers them; AdvanceFrame saves the
 * resulting state, loads the last verified frame and has the listener run it again. That replay
 * re-enters both methods with rollingBack_ set, which makes them use the saved inputs and skip the
 * check.
 */
#include "network/rollback/SyncTestBackend.h"

#include "network/rollback/InputBytes.h"
#include "network/rollback/RollbackLog.h"
#include "network/rollback/SessionListener.h"
#include "platform/ProcessStatus.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

SyncTestBackend::SyncTestBackend(SessionListener* listener, int32_t playerCount, int32_t inputSize,
                                 bool manualStart, bool usePlayerPrefs)
    : LocalBackend(listener, manualStart, usePlayerPrefs),
      playerCount_(playerCount),
      inputSize_(inputSize),
      currentInputs_(size_t(playerCount)),
      lastInputs_(size_t(playerCount)) {
    // The store gets no players, as the inputs are kept in this class.
    sync_.Init(SyncConfig{listener, 0, 0});
    saved_.savedInputs.resize(size_t(playerCount));
}

int32_t SyncTestBackend::AddPlayer(const RollbackPlayer* player, int32_t& handle) {
    if (!player || player->number < 1 || player->number > playerCount_) return ROLLBACK_PLAYER_OUT_OF_RANGE;
    handle = player->number - 1;
    return ROLLBACK_OK;
}

int32_t SyncTestBackend::AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) {
    if (!running_) return ROLLBACK_NOT_RUNNING;
    if (handle < 0 || handle >= playerCount_) return ROLLBACK_PLAYER_OUT_OF_RANGE;
    Rollback_OrInput(currentInputs_[size_t(handle)].bits, bytes, size, inputSize_);
    return ROLLBACK_OK;
}

int32_t SyncTestBackend::SynchronizeInput(uint8_t* out, int32_t size, int32_t& disconnectFlags) {
    const std::vector<GameInput>* source = &saved_.savedInputs;
    if (!rollingBack_) {
        // Frame 0 is saved before it runs, so that the first replay can start from it.
        if (sync_.GetFrameCount() == 0) sync_.SaveCurrentFrame();
        if (randomInput_ && playerCount_ >= 2) {
            // The C library's generator, never the game's: the simulation's sequence stays as it is.
            for (int32_t p = 1; p < playerCount_; ++p) {
                // Player index 0 keeps its real input; only the others are randomised.
                for (int32_t i = 0; i < inputSize_; ++i) currentInputs_[size_t(p)].bits[i] = uint8_t(std::rand());
            }
        }
        source = &currentInputs_;
    }
    // Kept apart because AdvanceFrame clears the current inputs before it records the ones this
    // frame used.
    lastInputs_ = *source;
    // With 3 players of 2 bytes each and room for 5, the copies are 2, 2 and 1 bytes.
    int32_t room = Rollback_ClampSize(size, playerCount_ * inputSize_);
    for (int32_t p = 0; p < playerCount_ && room > 0 && out; ++p) {
        const int32_t count = room < inputSize_ ? room : inputSize_;
        std::memcpy(out + p * inputSize_, lastInputs_[size_t(p)].bits, size_t(count));
        room -= count;
    }
    disconnectFlags = 0;
    return ROLLBACK_OK;
}

void SyncTestBackend::ReportMismatch(const char* line) {
    std::fputs(line, stderr);
    std::fflush(stderr);
    platform::ProcessStatus_BreakIntoDebugger();
    Rollback_Log("Debugger break requested after a mismatch; verification goes on.\n");
}

int32_t SyncTestBackend::AdvanceFrame() {
    const int32_t previous = sync_.GetFrameCount();
    sync_.IncrementFrame();
    for (GameInput& input : currentInputs_) std::memset(input.bits, 0, sizeof input.bits);
    // Must leave before saved_ is written, which still holds the first run that the replay is
    // compared with.
    if (rollingBack_) return ROLLBACK_OK;  // the replay's own frame end

    const int32_t frame = sync_.GetFrameCount();
    const SavedFrame& last = sync_.GetLastSavedFrame();
    saved_.frame = frame;
    saved_.savedInputs = lastInputs_;
    saved_.state.clear();
    // A copy, because the replay saves the same frame number into the same slot and releases this
    // buffer.
    if (last.buffer && last.length > 0) saved_.state.assign(last.buffer, last.buffer + last.length);
    saved_.checksum = last.checksum;

    // The two frames following a SyncOnFrame are accepted without a replay: called at count 40, it
    // exempts the steps to 41 and 42, and checking resumes with the step from 42 to 43.
    if (previous == syncFrame_ || previous == syncFrame_ + 1) {
        lastVerifiedFrame_ = frame;
        return ROLLBACK_OK;
    }
    if (frame <= lastVerifiedFrame_) return ROLLBACK_OK;

    // Normally one frame back: on reaching frame 10, frame 9 is loaded and run again, and the
    // count must then be 10 once more.
    if (sync_.LoadFrame(lastVerifiedFrame_)) {
        rollingBack_ = true;
        listener_->AdvanceFrame();
        if (saved_.frame != sync_.GetFrameCount()) {
            const std::string line = "Frame number " + std::to_string(sync_.GetFrameCount()) +
                                     " does not match saved frame number " + std::to_string(saved_.frame) + "\n";
            ReportMismatch(line.c_str());
        }
        const SavedFrame& replayed = sync_.GetLastSavedFrame();
        if (replayed.checksum != saved_.checksum) {
            const int32_t savedLength = int32_t(saved_.state.size());
            // The states are logged and compared before the report, so this output exists by the
            // time the debugger is entered.
            listener_->LogGameState("state-original.log", saved_.state.data(), savedLength);
            listener_->LogGameState("state-rollback.log", replayed.buffer, replayed.length);
            listener_->DiffGameStates(saved_.state.data(), savedLength, replayed.buffer, replayed.length);
            const std::string line = "Checksum for frame " + std::to_string(frame) + " does not match saved (" +
                                     std::to_string(replayed.checksum) + " != " + std::to_string(saved_.checksum) +
                                     ")\n";
            ReportMismatch(line.c_str());
        }
    }
    // Moves on even after a mismatch or a failed load, so the next check starts from this frame.
    // After a replay, the game goes on from the replayed state.
    lastVerifiedFrame_ = frame;
    rollingBack_ = false;
    return ROLLBACK_OK;
}

int32_t SyncTestBackend::SetRandomInput(bool on) {
    randomInput_ = on;
    return ROLLBACK_OK;
}

int32_t SyncTestBackend::SyncOnFrame(int32_t) {
    // The frame passed in is ignored; the store's own count marks the place.
    syncFrame_ = sync_.GetFrameCount();
    return ROLLBACK_OK;
}

int32_t SyncTestBackend::SetPlayerPrefsFor(const uint8_t* data, uint32_t size, int32_t player) {
    return SendPlayerPrefs(data, size, player);
}

int32_t SyncTestBackend::GetConfirmedFrame() {
    // Outside a replay the newest frame still awaits its check, so a count of 10 gives 9; during
    // the replay it gives 10. The result does not fall below 0.
    const int32_t confirmed = sync_.GetFrameCount() - (rollingBack_ ? 0 : 1);
    return confirmed < 0 ? 0 : confirmed;
}
