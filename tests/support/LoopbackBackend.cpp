/*
 * Runs one side of a two-player rollback game over datagrams and logs checksums of frames that can
 * no longer change. Idle must come first, since local input is refused until it has started the
 * session; it also moves datagrams through Accept into remote_. For each frame, AddLocalInput
 * settles old predictions and may roll back, SynchronizeInput hands out both inputs and notes a
 * prediction where the real one is absent, and AdvanceFrame stores the new state's checksum.
 * contiguousRemote_ ties these together: it limits how far the game runs, which predictions are
 * checked and what is written.
 */
#include "support/LoopbackBackend.h"

#include "network/rollback/RollbackEvent.h"
#include "network/rollback/SessionListener.h"
#include "runtime/diagnostics/Console.h"

#include <algorithm>
#include <cstring>
#include <utility>

// delay_ reads the member options_, because the parameter has been moved from; this relies on
// options_ being declared before delay_.
LoopbackBackend::LoopbackBackend(SessionListener* listener, Options options)
    : listener_(listener), options_(std::move(options)), delay_(options_.frameDelay) {
    options_.inputSize = std::clamp(options_.inputSize, 1, GameInput::kMaxBytes / 2);
    sync_.Init(SyncConfig{listener, 0, 0});
    checksumFile_.open(options_.checksumPath, std::ios::trunc);
}

int32_t LoopbackBackend::Idle() {
    if (!started_) {
        started_ = true;
        RollbackEvent event;
        std::memset(&event, 0, sizeof event);
        event.code = ROLLBACK_EVENT_RUNNING;
        listener_->OnEvent(&event);
    }
    if (!gaveUp_ && std::chrono::steady_clock::now() > options_.deadline) {
        // Set before the callback so that it runs once; later calls still exchange inputs.
        gaveUp_ = true;
        g_DebugConsole->Output("loopback: gave up at frame %d\n", sync_.GetFrameCount());
        if (options_.giveUp) options_.giveUp();
    }
    uint8_t datagram[2048];
    for (;;) {
        const int64_t length = platform::Net_ReceiveDatagram(options_.socket, datagram, sizeof datagram);
        if (length < 0) break;
        Accept(datagram, length);
    }
    SendRecent();
    return ROLLBACK_OK;
}

int32_t LoopbackBackend::AddPlayer(const RollbackPlayer* player, int32_t& handle) {
    if (!player || player->number < 1 || player->number > 2) return ROLLBACK_PLAYER_OUT_OF_RANGE;
    handle = player->number - 1;
    return ROLLBACK_OK;
}

int32_t LoopbackBackend::AddLocalInput(int32_t, const uint8_t*, int32_t) {
    if (!started_) return ROLLBACK_NOT_RUNNING;
    // Has to come before the frame count is read, since a rollback rewinds the count and replays
    // it.
    CheckPredictions();
    const int32_t frame = sync_.GetFrameCount();
    // With remote inputs complete through frame 10, frame 11 may run on a prediction and frame 12
    // is refused.
    if (frame > contiguousRemote_ + 1) return ROLLBACK_NOT_ALLOWED;
    LocalInput(frame + delay_);
    SendRecent();
    return ROLLBACK_OK;
}

int32_t LoopbackBackend::SynchronizeInput(uint8_t* out, int32_t size, int32_t& disconnectFlags) {
    const int32_t frame = sync_.GetFrameCount();
    // Frame 0 is saved before it runs, so that a rollback can start from it.
    if (frame == 0 && !frameZeroSaved_) {
        frameZeroSaved_ = true;
        sync_.SaveCurrentFrame();
    }
    const GameInput local = LocalInput(frame);
    const GameInput remote = RemoteInput(frame);
    // Kept even when out is null, so that CheckPredictions can compare it with the real input
    // later.
    if (!Known(frame)) predicted_[frame] = remote;
    const int32_t bytes = options_.inputSize;
    for (int32_t player = 0; player < 2 && out; ++player) {
        const GameInput& input = player == options_.side ? local : remote;
        const int32_t at = player * bytes;
        if (at + bytes <= size) std::memcpy(out + at, input.bits, size_t(bytes));
    }
    disconnectFlags = 0;
    return ROLLBACK_OK;
}

int32_t LoopbackBackend::AdvanceFrame() {
    sync_.IncrementFrame();
    // Keyed by the state reached, one above the frame that ran. A replay overwrites the checksums
    // left by the wrong run.
    checksums_[sync_.GetFrameCount()] = sync_.GetLastSavedFrame().checksum;
    // During a replay, writing waits for the call at the end of CheckPredictions.
    if (!replaying_) WriteConfirmed();
    return ROLLBACK_OK;
}

int32_t LoopbackBackend::SetFrameDelay(int32_t frames) {
    // The delay cannot change once inputs have been scripted for the old one.
    if (frames < 0 || frames >= Sync::kSavedFrames / 2 || !local_.empty()) return ROLLBACK_NOT_ALLOWED;
    delay_ = frames;
    return ROLLBACK_OK;
}

bool LoopbackBackend::Accept(const uint8_t* bytes, int64_t length) {
    const int64_t expected = kHeaderBytes + options_.inputSize;
    // The exact length is checked first, so the header and input reads below stay inside the
    // datagram.
    if (length != expected) {
        g_DebugConsole->Output("loopback: dropped a datagram of %lld bytes\n", static_cast<long long>(length));
        return false;
    }
    uint32_t magic = 0;
    int32_t frame = 0;
    uint32_t inputSize = 0;
    std::memcpy(&magic, bytes, 4);
    std::memcpy(&frame, bytes + 4, 4);
    std::memcpy(&inputSize, bytes + 8, 4);
    if (magic != kMagic) {
        g_DebugConsole->Output("loopback: dropped a datagram with magic %08x\n", magic);
        return false;
    }
    if (inputSize != uint32_t(options_.inputSize)) {
        g_DebugConsole->Output("loopback: dropped a datagram with input size %u\n", inputSize);
        return false;
    }
    // 64-bit arithmetic keeps the window limits from overflowing.
    const int64_t present = sync_.GetFrameCount();
    if (int64_t(frame) < present - (Sync::kSavedFrames - 1) || int64_t(frame) > present + Sync::kSavedFrames) {
        g_DebugConsole->Output("loopback: dropped a datagram for frame %d at frame %lld\n", frame,
                               static_cast<long long>(present));
        return false;
    }
    // Repeats are normal because SendRecent sends inputs again; the first copy stays.
    if (Known(frame)) return true;
    GameInput& input = remote_[frame];
    input.Init(bytes + kHeaderBytes, options_.inputSize);
    input.frame = frame;
    // Datagrams may arrive out of order. With inputs complete through 4, receiving 6 makes
    // newestRemote_ 6 but leaves contiguousRemote_ at 4; receiving 5 then moves it to 6.
    newestRemote_ = std::max(newestRemote_, frame);
    while (Known(contiguousRemote_ + 1)) ++contiguousRemote_;
    return true;
}

// The script runs at most once per frame number, so a replay sees the same input that was sent.
// Map entries do not move, so the returned reference outlasts later insertions.
const GameInput& LoopbackBackend::LocalInput(int32_t frame) {
    auto found = local_.find(frame);
    if (found != local_.end()) return found->second;
    GameInput& input = local_[frame];
    input.Init(nullptr, options_.inputSize);
    input.frame = frame;
    // The first frames, before any input could travel, run with no input on both sides.
    if (frame >= delay_ && options_.script) options_.script(frame, input.bits);
    return input;
}

GameInput LoopbackBackend::RemoteInput(int32_t frame) const {
    auto found = remote_.find(frame);
    // The newest input stands in only for later frames; a gap before it gets an empty input.
    if (found == remote_.end() && newestRemote_ >= 0 && newestRemote_ < frame) found = remote_.find(newestRemote_);
    if (found != remote_.end()) return found->second;
    GameInput none;
    none.Init(nullptr, options_.inputSize);
    return none;
}

void LoopbackBackend::SendRecent() {
    const int32_t frame = sync_.GetFrameCount();
    if (options_.holdFrom >= 0 && !holdDone_ && frame >= options_.holdFrom) {
        // With holdFrom 20, nothing is sent on frames 20 to 27, and sending resumes once the count
        // reaches 28.
        if (frame < options_.holdFrom + kHoldFrames) return;
        holdDone_ = true;
        g_DebugConsole->Output("loopback: sends held back from frame %d to frame %d\n", options_.holdFrom, frame);
    }
    // The newest inputs go again every time, so that a datagram lost on the way costs nothing.
    const int32_t newest = local_.empty() ? -1 : local_.rbegin()->first;
    // Covers up to 16 inputs and starts at delay_, because the peer treats earlier frames as
    // known.
    for (int32_t f = std::max(delay_, newest - 15); f <= newest; ++f) {
        const auto found = local_.find(f);
        if (found == local_.end()) continue;
        uint8_t datagram[kHeaderBytes + GameInput::kMaxBytes];
        const uint32_t magic = kMagic;
        const uint32_t inputSize = uint32_t(options_.inputSize);
        std::memcpy(datagram, &magic, 4);
        std::memcpy(datagram + 4, &f, 4);
        std::memcpy(datagram + 8, &inputSize, 4);
        std::memcpy(datagram + kHeaderBytes, found->second.bits, size_t(options_.inputSize));
        platform::Net_SendDatagram(options_.socket, "127.0.0.1", options_.peerPort, datagram,
                                   size_t(kHeaderBytes + options_.inputSize));
    }
}

void LoopbackBackend::CheckPredictions() {
    int32_t wrong = -1;
    for (auto it = predicted_.begin(); it != predicted_.end() && it->first <= contiguousRemote_;) {
        // at() finds an entry here: predictions are noted only for frames from delay_ on, and all
        // of those up to contiguousRemote_ have arrived.
        const GameInput& real = remote_.at(it->first);
        if (std::memcmp(real.bits, it->second.bits, size_t(options_.inputSize)) != 0) {
            wrong = it->first;
            break;
        }
        it = predicted_.erase(it);
    }
    if (wrong >= 0) {
        const int32_t present = sync_.GetFrameCount();
        // Later predictions go too, since the replay runs those frames again and notes fresh ones.
        predicted_.erase(predicted_.find(wrong), predicted_.end());
        g_DebugConsole->Output("loopback: rollback to frame %d from frame %d\n", wrong, present);
        if (sync_.LoadFrame(wrong)) {
            replaying_ = true;
            while (sync_.GetFrameCount() < present && listener_->AdvanceFrame()) {
            }
            replaying_ = false;
        }
    }
    WriteConfirmed();
}

void LoopbackBackend::WriteConfirmed() {
    // State f + 1 is final once frame f ran with both real inputs and no prediction is left
    // unchecked before it.
    int32_t limit = std::min(contiguousRemote_, sync_.GetFrameCount() - 1);
    if (!predicted_.empty()) limit = std::min(limit, predicted_.begin()->first - 1);
    while (confirmedFrame_ < limit) {
        // confirmedFrame_ + 1 is the next frame to confirm and its state is one higher: from -1,
        // frame 0 gives state 1.
        const int32_t state = confirmedFrame_ + 2;
        const auto checksum = checksums_.find(state);
        // Stopping at a missing checksum keeps the written states consecutive.
        if (checksum == checksums_.end()) break;
        ++confirmedFrame_;
        checksumFile_ << state << ' ' << checksum->second << '\n';
        checksumFile_.flush();
    }
}
