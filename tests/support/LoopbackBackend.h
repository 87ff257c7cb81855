#pragma once

#include "network/rollback/Backend.h"
#include "network/rollback/GameInput.h"
#include "network/rollback/Sync.h"
#include "platform/net/Socket.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

class SessionListener;

// A two-player rollback backend for tests: each process runs one side, player `side` local, and
// exchanges inputs with the other over loopback datagrams. The local input of frame f is scripted,
// sent for frame f + delay; a remote input not yet received is predicted as the last one received.
// When a received input differs from the prediction a frame ran with, the frame store loads the
// frame before it and the listener replays to the present. A side runs at most one frame past the
// remote inputs it has. Every confirmed frame's checksum (the state reached after it, with both
// real inputs) goes to a file as "<frame> <checksum>" lines. Scripts never reach it.
class LoopbackBackend final : public Backend {
public:
    struct Options {
        int32_t side = 0;
        int32_t inputSize = 1;
        int32_t frameDelay = 0;
        platform::NetSocket socket;  // bound on loopback
        uint16_t peerPort = 0;
        // The local input of a frame, inputSize bytes.
        std::function<void(int32_t frame, uint8_t* bytes)> script;
        std::string checksumPath;
        // Sends are held back once, from this frame for kHoldFrames frames; -1 for never.
        int32_t holdFrom = -1;
        // Called once from Idle when the deadline has passed (steady clock), to end the game.
        std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
        std::function<void()> giveUp;
    };

    static constexpr uint32_t kMagic = 0x424c4252u;
    static constexpr int32_t kHoldFrames = 8;
    static constexpr int32_t kHeaderBytes = 12;

    LoopbackBackend(SessionListener* listener, Options options);

    int32_t Idle() override;
    int32_t AddPlayer(const RollbackPlayer* player, int32_t& handle) override;
    // Checks the received inputs against the predictions (rolling back when one was wrong), then
    // takes the scripted input; refuses the frame while it would run past the remote inputs.
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) override;
    int32_t SynchronizeInput(uint8_t* out, int32_t size, int32_t& disconnectFlags) override;
    int32_t AdvanceFrame() override;
    // Before the first frame only; a delay that a rollback could not reach back over is refused.
    int32_t SetFrameDelay(int32_t frames) override;
    // Both sides change rooms on the same frame: nothing to agree on.
    int32_t SyncOnFrame(int32_t) override { return ROLLBACK_OK; }
    // The newest frame both of whose inputs are real and whose state is written.
    int32_t GetConfirmedFrame() override { return confirmedFrame_; }

    // A datagram's input for the remote player; false, logged, for one of the wrong length, magic
    // or input size, or for a frame outside the store's window around the present frame.
    bool Accept(const uint8_t* bytes, int64_t length);

private:
    bool Known(int32_t frame) const { return frame < delay_ || remote_.count(frame) != 0; }
    const GameInput& LocalInput(int32_t frame);
    GameInput RemoteInput(int32_t frame) const;
    void SendRecent();
    void CheckPredictions();
    void WriteConfirmed();

    SessionListener* listener_;
    Options options_;
    int32_t delay_;
    Sync sync_;
    bool started_ = false;
    bool replaying_ = false;
    bool frameZeroSaved_ = false;
    bool holdDone_ = false;
    bool gaveUp_ = false;
    std::map<int32_t, GameInput> local_;
    std::map<int32_t, GameInput> remote_;
    // The remote inputs frames ran with before the real ones came.
    std::map<int32_t, GameInput> predicted_;
    int32_t newestRemote_ = -1;
    int32_t contiguousRemote_ = -1;
    int32_t confirmedFrame_ = -1;
    std::map<int32_t, uint32_t> checksums_;
    std::ofstream checksumFile_;
};
