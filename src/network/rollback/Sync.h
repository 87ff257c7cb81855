#pragma once

#include "network/rollback/GameInput.h"

#include <cstdint>
#include <vector>

class SessionListener;

// One saved game state in the frame store.
struct SavedFrame {
    uint8_t* buffer = nullptr;
    int32_t length = 0;
    int32_t* instanceIds = nullptr;
    int32_t instanceIdsLength = 0;  // bytes
    int32_t frame = 0;
    uint32_t checksum = 0;
};

struct SyncConfig {
    SessionListener* listener = nullptr;
    int32_t playerCount = 0;
    int32_t inputSize = 0;
};

// The frame store: the last saved game states in a ring, each with its checksum, saved and loaded
// through the listener.
class Sync {
public:
    // 22 frames reach back far enough for any rollback a backend asks for.
    static constexpr int kSavedFrames = 22;

    Sync() = default;
    Sync(const Sync&) = delete;
    Sync& operator=(const Sync&) = delete;
    // Hands every saved state and id list back to the listener.
    ~Sync();

    void Init(const SyncConfig& config);
    // Advances the frame count and saves the frame it reaches.
    void IncrementFrame();
    // Saves the game state as the frame count's frame, replacing the slot's older frame.
    void SaveCurrentFrame();
    // Loads a saved frame and sets the frame count back to it. A frame no longer (or never) saved,
    // or saved empty, fails an assertion and changes nothing; returns whether it was loaded.
    bool LoadFrame(int32_t frame);

    const SavedFrame& GetLastSavedFrame() const { return savedFrames_[SlotOf(lastSavedFrame_)]; }
    int32_t GetFrameCount() const { return frameCount_; }

private:
    static int SlotOf(int32_t frame) { return ((frame % kSavedFrames) + kSavedFrames) % kSavedFrames; }
    void Release(SavedFrame& slot);

    SyncConfig config_;
    SavedFrame savedFrames_[kSavedFrames];
    int32_t frameCount_ = 0;
    int32_t lastSavedFrame_ = -1;
    std::vector<InputQueue> inputQueues_;
};
