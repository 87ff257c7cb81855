#pragma once

#include "runtime/containers/OwningArray.h"

#include <cstdint>
#include <vector>

class AudioBus;
struct CNoise;

// A script-owned point that voices play on: they take its gain, pitch, falloff, listener mask and
// bus, and follow its position. Freed emitters stay in the table, inactive, until reused.
struct CEmitter {
    CEmitter();
    // Leaves its bus's list of emitters.
    ~CEmitter();
    CEmitter(const CEmitter&) = delete;
    CEmitter& operator=(const CEmitter&) = delete;

    float x = 0.0f, y = 0.0f, z = 0.0f;
    float vx = 0.0f, vy = 0.0f, vz = 0.0f;
    bool active = false;
    float falloffReference = 100.0f;
    float falloffMax = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    int32_t listenerMask = 1;
    cArray<CNoise*> voices;  // holes allowed
    AudioBus* bus = nullptr;

    // Into the first empty slot or one that holds an inactive voice, else a new slot.
    static void AddVoice(CEmitter* emitter, CNoise* voice);
    // Clears the voice's slot and its emitter link; nothing when it is not in the list.
    static void RemoveVoice(CEmitter* emitter, CNoise* voice);
    // Stores the link and routes every voice's source to the bus.
    static void SetBus(CEmitter* emitter, AudioBus* bus);
    // Every field to its first value, no voices, the main bus.
    static void Reset(CEmitter* emitter);
};

extern cOwningArrayDelete<CEmitter*> EmitterTable;

int32_t Audio_CreateEmitter();
void Audio_FreeEmitter(int32_t id);
bool Audio_EmitterExists(int32_t id);
// The active emitter, else a script error and null.
CEmitter* Audio_GetEmitter(int32_t id);

void Audio_EmitterSetPosition(int32_t id, float x, float y, float z);
void Audio_EmitterSetVelocity(int32_t id, float vx, float vy, float vz);
void Audio_EmitterSetFalloff(int32_t id, float reference, float max, float factor);
void Audio_EmitterSetGain(int32_t id, float gain);
void Audio_EmitterSetPitch(int32_t id, float pitch);
void Audio_EmitterSetListenerMask(int32_t id, int32_t mask);
void Audio_EmitterSetBus(int32_t id, AudioBus* bus);

// Which of an emitter's values a getter reads.
enum class EmitterValue { X, Y, Z, VX, VY, VZ, Gain, Pitch, ListenerMask };
double Audio_EmitterGet(int32_t id, EmitterValue value);
AudioBus* Audio_EmitterGetBus(int32_t id);

// The indices of the active emitters on the bus, in index order.
std::vector<int32_t> Audio_EmittersOfBus(const AudioBus* bus);
// Every active emitter on the bus goes to the main bus.
void Audio_MoveBusEmittersToMain(AudioBus* bus);

struct EmitterCounts {
    int32_t used;     // non-empty slots, freed emitters included
    int32_t highest;  // the last non-empty slot, -1 when none
    int32_t slots;
};
EmitterCounts Audio_GetEmitterCounts();

// The tick's pass: finished voices leave their emitters, the others follow them.
void Audio_UpdateEmitters();
