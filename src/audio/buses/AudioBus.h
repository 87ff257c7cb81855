#pragma once

#include "audio/mixer/AudioBuffer.h"
#include "audio/buses/AudioEffect.h"
#include "runtime/objects/ObjectBase.h"

#include <atomic>
#include <memory>
#include <vector>

class AudioEffectStruct;
struct CEmitter;

inline constexpr uint64_t AUDIO_BUS_SLOT_COUNT = 8;

// One place of a bus's effect chain: the struct that scripts see there and the DSP instance it
// made for this place.
struct AudioBusSlot {
    std::shared_ptr<AudioEffect> effect;
    AudioEffectStruct* effectStruct = nullptr;
};

// A bus of the graph (object kind 26): voices routed to it are mixed into its buffer, which its
// effect chain and gain process before it is added into the main bus. Scripts hold it as a struct
// with the members bypass, gain and effects.
//
// Threads: the main thread changes the slots and the emitter list under "Audio Mixer Mutex" and
// hands bypass and gain over as atomic values (the gain through its effect's mailbox); the mixer
// thread reads them all under the mutex once per block.
class AudioBus final : public TVObjectBase {
public:
    AudioBus();
    ~AudioBus() override;

    bool Mark(uint32_t* bitmap, int32_t bits) override;
    void Free(bool keepSmallMap) override;
    void ThreadFree(bool keepSmallMap, GCDeferredList* deferred) override;
    // Runs on the main thread when the collector finds the bus unreachable, before any thread
    // frees it: the bus leaves the graph there, so that the emitters' bus links, which the main
    // thread reads without the mutex, are only ever rewritten on the main thread.
    void PreFree() override;

    // Places a new instance of s in the slot, replacing what was there; null clears the slot.
    void SetEffect(uint64_t index, AudioEffectStruct* s);
    void ClearEffect(uint64_t index);
    AudioBuffer* GetBuffer() { return &buffer; }

    // Main thread: scripts' view of the gain (its target); a new value applies from the next block.
    float GetGain() const { return gainValue; }
    void SetGain(float value);

    // Mixer thread, mutex held: the effect chain and the gain over the bus buffer.
    void RunEffects(uint64_t channels, uint64_t frames);

    std::atomic<bool> bypass{false};
    GainEffect gain;
    float gainValue = 1.0f;
    AudioBusSlot slots[AUDIO_BUS_SLOT_COUNT];
    AudioBuffer buffer;
    std::vector<CEmitter*> emitters;
};
