/*
 * Gives the session tests two stand-alone helpers: one that collects assertion reports through the
 * global report handler, and a small game that a session can save, load and replay. A test sets
 * the game's session pointer and then calls Frame, which takes inputs from the session, folds them
 * into the state and tells the session that the frame is done. During a rollback the session calls
 * back into the same game to load a state and step it again. The game records loads, events and
 * buffers for the test to check.
 */
#pragma once

#include "network/rollback/RollbackAssert.h"
#include "network/rollback/RollbackEvent.h"
#include "network/rollback/RollbackSession.h"
#include "network/rollback/SessionListener.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace rollback_test {

// Records the assertion reports for the life of the object instead of ending the process.
class AssertRecorder {
public:
    // The old handler is kept before the new one is set, and the destructor puts it back. The
    // lambda captures nothing, so the texts live in a static list, which is emptied here to drop
    // the reports of an earlier recorder.
    AssertRecorder() : previous_(Rollback_AssertReport) {
        Texts().clear();
        Rollback_AssertReport = [](const char* text) { Texts().push_back(text); };
    }
    ~AssertRecorder() { Rollback_AssertReport = previous_; }
    // A copy would put the old handler back too early, when the first of the two is destroyed.
    AssertRecorder(const AssertRecorder&) = delete;
    AssertRecorder& operator=(const AssertRecorder&) = delete;

    static std::vector<std::string>& Texts() {
        static std::vector<std::string> texts;
        return texts;
    }
    // The condition of each report, without the place and process id.
    static std::vector<std::string> Conditions() {
        std::vector<std::string> conditions;
        // Cuts out what lies between the 11 characters of the prefix and the " @ " mark. For
        // "Assertion: a < b @ ..." the mark is at 16, so 5 characters from 11 on give "a < b".
        for (const std::string& text : Texts()) {
            const size_t start = std::strlen("Assertion: ");
            conditions.push_back(text.substr(start, text.find(" @ ") - start));
        }
        return conditions;
    }

private:
    RollbackAssertReport previous_;
};

// A deterministic toy game behind the listener interface: a few bytes of state folded with each
// frame's inputs, and a frame counter in its first four bytes. With readsOutside set, its step also
// reads a counter the state does not hold, as game code that is not deterministic would.
class ToyGame final : public SessionListener {
public:
    // The frame counter needs four bytes, so a smaller size is raised to 4.
    explicit ToyGame(size_t stateBytes = 16) : state(stateBytes < 4 ? 4 : stateBytes, 0) {}
    // Frees the saved buffers that the session has not given back.
    ~ToyGame() override {
        for (void* buffer : live) std::free(buffer);
    }

    // One frame as the runner drives it.
    void Frame(const uint8_t* localInput = nullptr, int32_t size = 0) {
        session->Idle();
        if (localInput) session->AddLocalInput(0, localInput, size);
        Step();
        session->AdvanceFrame();
    }

    // Shared by normal and replayed frames, so both change the state in the same way.
    void Step() {
        uint8_t inputs[GameInputBytes] = {};
        int32_t flags = -1;
        session->SynchronizeInput(inputs, sizeof inputs, flags);
        lastInputs.assign(inputs, inputs + sizeof inputs);
        uint32_t frame;
        std::memcpy(&frame, state.data(), 4);
        ++frame;
        std::memcpy(state.data(), &frame, 4);
        // Each byte depends on its own past as well as on the input, so a wrong input in one frame
        // shows in later ones. With no input, byte 4 goes from 0 to 4, then to 4 * 31 + 4 = 128.
        for (size_t i = 4; i < state.size(); ++i) state[i] = uint8_t(state[i] * 31 + inputs[i % sizeof inputs] + i);
        // The counter is not put back by a load, so a replay differs: the first step adds 1, its
        // replay adds 2. This needs a state of more than four bytes.
        if (readsOutside) state[4] = uint8_t(state[4] + ++outside);
    }

    int32_t FrameInState() const {
        int32_t frame;
        std::memcpy(&frame, state.data(), 4);
        return frame;
    }

    // Both buffers are entered in live until FreeBuffer takes them back. The id list holds a
    // single 0, and its length is given in bytes, hence 4.
    bool SaveGameState(uint8_t*& buffer, int32_t& length, int32_t*& instanceIds, int32_t& idsLength) override {
        buffer = static_cast<uint8_t*>(std::malloc(state.size()));
        std::memcpy(buffer, state.data(), state.size());
        length = int32_t(state.size());
        instanceIds = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
        *instanceIds = 0;
        idsLength = 4;
        live.insert(buffer);
        live.insert(instanceIds);
        return true;
    }
    bool CompressState(const void*, uint32_t, void*&, uint32_t&) override { return false; }
    bool LoadGameState(const uint8_t* buffer, int32_t length, const int32_t*, int32_t) override {
        state.assign(buffer, buffer + length);
        // Notes the frame found in the loaded state, so a test can see how far each rollback went.
        loadedFrames.push_back(FrameInState());
        return true;
    }
    bool DecompressState(const void*, uint32_t, void*&, uint32_t&) override { return false; }
    bool LogGameState(const char* name, const uint8_t*, int32_t) override {
        std::fprintf(stderr, "log %s\n", name);
        return true;
    }
    bool DiffGameStates(const uint8_t*, int32_t, const uint8_t*, int32_t) override {
        std::fprintf(stderr, "diff\n");
        return true;
    }
    void* AllocateBuffer(uint32_t size) override { return std::malloc(size); }
    void FreeBuffer(void* buffer) override {
        // A pointer is freed only while it is in live. A second free of the same buffer is counted
        // instead of being passed on to the heap.
        if (live.erase(buffer) == 1) {
            std::free(buffer);
        } else {
            ++unknownFrees;
        }
    }
    // A replayed frame: the same step as in Frame, but without Idle and without new local input.
    bool AdvanceFrame() override {
        Step();
        session->AdvanceFrame();
        return true;
    }
    bool OnEvent(RollbackEvent* event) override {
        events.push_back(*event);
        return true;
    }
    bool PlayersReady() override { return true; }

    static constexpr int GameInputBytes = 30;

    RollbackSession* session = nullptr;
    std::vector<uint8_t> state;
    std::vector<uint8_t> lastInputs;
    bool readsOutside = false;
    int outside = 0;
    std::set<void*> live;
    int unknownFrees = 0;
    std::vector<int32_t> loadedFrames;
    std::vector<RollbackEvent> events;
};

}  // namespace rollback_test
