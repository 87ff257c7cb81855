/*
 * Keeps the most recent game states in a ring, so that a backend can return to an earlier frame.
 * Saving and loading go through the listener, which also takes back each buffer when its slot is
 * reused or the store is destroyed. Init must come first, because it supplies that listener.
 */
#include "network/rollback/Sync.h"

#include "network/rollback/FrameChecksum.h"
#include "network/rollback/RollbackAssert.h"
#include "network/rollback/RollbackLog.h"
#include "network/rollback/SessionListener.h"

#include <cstddef>

namespace {
constexpr const char* kModule = "multiplayer/lib/sync";
}

Sync::~Sync() {
    for (SavedFrame& slot : savedFrames_) Release(slot);
}

void Sync::Release(SavedFrame& slot) {
    if (slot.buffer) config_.listener->FreeBuffer(slot.buffer);
    if (slot.instanceIds) config_.listener->FreeBuffer(slot.instanceIds);
    // Cleared so that a later release of the same slot does not free the buffers twice.
    slot.buffer = nullptr;
    slot.instanceIds = nullptr;
}

void Sync::Init(const SyncConfig& config) {
    config_ = config;
    inputQueues_.clear();
    inputQueues_.resize(std::size_t(config.playerCount > 0 ? config.playerCount : 0));
    for (std::size_t i = 0; i < inputQueues_.size(); ++i) inputQueues_[i].Init(int32_t(i), config.inputSize);
}

void Sync::IncrementFrame() {
    ++frameCount_;
    SaveCurrentFrame();
}

void Sync::SaveCurrentFrame() {
    // The slot is the frame modulo 22: frame 25 lands in slot 3 and pushes out frame 3.
    SavedFrame& slot = savedFrames_[SlotOf(frameCount_)];
    Release(slot);
    slot.frame = frameCount_;
    slot.length = 0;
    slot.instanceIdsLength = 0;
    config_.listener->SaveGameState(slot.buffer, slot.length, slot.instanceIds, slot.instanceIdsLength);
    slot.checksum = Rollback_FrameChecksum(slot.buffer, slot.buffer ? slot.length : 0);
    Rollback_Log("=== Saved frame info %d (size: %d  checksum: %08x).\n", slot.frame, slot.length, slot.checksum);
    lastSavedFrame_ = frameCount_;
}

bool Sync::LoadFrame(int32_t frame) {
    const SavedFrame& slot = savedFrames_[SlotOf(frame)];
    // An unused slot also carries frame 0, so for that frame only the buffer test below tells
    // whether it was ever saved.
    if (slot.frame != frame) {
        Rollback_AssertFail("state->frame == frame", kModule, __LINE__);
        return false;
    }
    Rollback_Log("=== Loading frame info %d (size: %d  checksum: %08x).\n", slot.frame, slot.length, slot.checksum);
    if (!slot.buffer || slot.length <= 0) {
        Rollback_AssertFail("state->state && state->state_size", kModule, __LINE__);
        return false;
    }
    config_.listener->LoadGameState(slot.buffer, slot.length, slot.instanceIds, slot.instanceIdsLength);
    // The next IncrementFrame then saves the frame after the loaded one again.
    frameCount_ = slot.frame;
    lastSavedFrame_ = slot.frame;
    return true;
}
