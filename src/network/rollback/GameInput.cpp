/*
 * Fills one frame's input record and sets up a player's queue of 128 of them, each sized through
 * the same checked Init.
 */
#include "network/rollback/GameInput.h"

#include "network/rollback/RollbackAssert.h"

#include <cstring>

namespace {
constexpr const char* kModule = "multiplayer/lib/game_input";
}

bool GameInput::Init(const uint8_t* source, int32_t newSize) {
    if (newSize == 0) {
        Rollback_AssertFail("new_size", kModule, __LINE__);
        return false;
    }
    if (newSize < 0 || newSize > kMaxBytes) {
        Rollback_AssertFail("new_size <= GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS", kModule, __LINE__);
        return false;
    }
    frame = -1;
    size = newSize;
    std::memset(bits, 0, sizeof bits);
    // All 30 bytes were cleared first, so a 4-byte source leaves bytes 4 to 29 zero and a null
    // source leaves the whole record zero.
    if (source) std::memcpy(bits, source, size_t(newSize));
    return true;
}

void InputQueue::Init(int32_t index, int32_t inputSize) {
    player = index;
    firstFrame = true;
    for (int i = 0; i < kCounters - 1; ++i) counters[i] = -1;
    counters[kCounters - 1] = 0;
    for (GameInput& input : inputs) input.Init(nullptr, inputSize);
    prediction.Init(nullptr, inputSize);
}
