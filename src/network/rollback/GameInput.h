#pragma once

#include <cstdint>

// One frame's input bytes. The 30 bytes hold every player's input together.
struct GameInput {
    static constexpr int kMaxBytes = 30;

    int32_t frame = -1;  // -1: none
    int32_t size = 0;    // bytes in use
    uint8_t bits[kMaxBytes] = {};

    // Sets the size, clears the bytes and copies size bytes from bits when given. A size of 0 or
    // above kMaxBytes fails an assertion and changes nothing; returns whether it was taken.
    bool Init(const uint8_t* bits, int32_t size);
};

// A player's queue of inputs by frame, with the prediction for frames not yet received.
struct InputQueue {
    static constexpr int kLength = 128;
    // Frame counters and positions: the first seven start at -1, the last at 0.
    static constexpr int kCounters = 8;

    int32_t player = 0;
    bool firstFrame = true;
    int32_t counters[kCounters] = {};
    GameInput inputs[kLength];
    GameInput prediction;

    void Init(int32_t player, int32_t inputSize);
};
