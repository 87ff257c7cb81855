#pragma once

#include "audio/mixer/AudioBuffer.h"

#include <cstdint>
#include <vector>

class AudioBus;
class AudioEffectStruct;
struct CEmitter;
struct Mutex;

// "Audio Mixer Mutex": guards the bus graph between the main thread (scripts, emitters, the
// collector) and the mixer thread. Taken before the mixer context's lock. Made on first use.
Mutex* AudioMixerMutex();

// The bus graph: the main bus, the script buses and the mixer's scratch buffer. Exists while audio
// is on, from audio start-up to shutdown.
class AudioBusManager {
public:
    AudioBusManager();
    ~AudioBusManager();
    AudioBusManager(const AudioBusManager&) = delete;
    AudioBusManager& operator=(const AudioBusManager&) = delete;

    AudioBus* GetMainBus() const { return mainBus; }
    // A new bus in the first hole of the bus array, else at its end.
    AudioBus* CreateBus();
    void SetEmitterBus(CEmitter* emitter, AudioBus* bus);
    void MoveEmitterToMainBus(CEmitter* emitter);
    // Takes the bus out of the graph: its emitters go to the main bus (or to none when it is the
    // main bus), and no mixer source stays routed to it.
    void RemoveBus(AudioBus* bus);
    // Clears every slot that shows the struct (the struct is being destroyed).
    void RemoveEffectFromBuses(AudioEffectStruct* s);

    // The mixer's block, in this order.
    bool Lock();
    void Unlock();
    void ResizeBuffers(uint64_t sourceChannels, uint64_t outputChannels, uint64_t frames);
    AudioBuffer* GetScratchBuffer() { return &scratch; }
    // Runs every bus's chain, sums the buses into the main bus and the main bus into out.
    void Process(float* out, uint64_t channels, uint64_t frames);

    AudioBus* mainBus = nullptr;
    std::vector<AudioBus*> buses;  // script buses; a removed one leaves a null hole
    AudioBuffer scratch;
};

// The graph while audio is on, else null. Any thread.
AudioBusManager* AudioBusManager_Get();
// Audio start-up and shutdown make and destroy it. Main thread.
void AudioBusManager_Create();
void AudioBusManager_Destroy();

// The read-only builtin variable audio_bus_main.
void AudioBus_RegisterVariables();
