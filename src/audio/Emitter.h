#pragma once

#include <cstdint>
#include <vector>

class AudioBus;

// The part of an emitter that the bus graph uses: its bus link and the mixer sources of the voices
// playing on it. The link is written and read on the main thread only.
struct CEmitter {
    AudioBus* bus = nullptr;
    std::vector<int32_t> voiceSources;

    // Stores the link and routes every voice's source to the bus.
    void SetBus(AudioBus* newBus);
};
