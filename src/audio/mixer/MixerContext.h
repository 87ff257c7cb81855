#pragma once

#include "audio/mixer/MixerEnums.h"
#include "runtime/threads/Mutex.h"

#include <atomic>
#include <cfloat>
#include <cstdint>

class AudioBus;
struct ALCdevice_struct;

// The mixer's context: the listener, the sources and the buffers, addressed by integer ids. Every
// source, buffer and listener call takes the context lock for its whole body, so each one is
// atomic with respect to the mixer thread, which holds the lock for a whole block.

// Bit of MixerBuffer::flags: the buffer frees its data when it is deleted.
inline constexpr uint32_t MIXER_BUFFER_OWNS_DATA = 1u;

struct MixerBuffer {
    MixerBuffer* next = nullptr;
    MixerBuffer* previous = nullptr;
    // A buffer sits in at most one source queue at a time.
    MixerBuffer* queueNext = nullptr;
    MixerBuffer* queuePrevious = nullptr;
    const uint8_t* data = nullptr;  // not copied: the caller keeps it alive
    int32_t size = 0;
    int32_t format = 0;
    int32_t frequency = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    uint32_t length = 0;  // frames
    uint32_t flags = 0;
    int32_t id = 0;
    char* name = nullptr;
};

struct MixerSource {
    MixerSource* next = nullptr;
    MixerSource* previous = nullptr;
    MixerBuffer* queueHead = nullptr;
    MixerBuffer* queueTail = nullptr;
    int32_t buffersQueued = 0;
    int32_t buffersProcessed = 0;
    // Mixed by a device only when this and the device's mask share a bit.
    uint32_t listenerMask = 1;
    int32_t id = 0;
    int32_t state = AL_INITIAL;
    uint8_t firstBlock = 0;
    uint8_t unpanned = 0;
    float previousGains[9] = {};  // the last block's gains: the start of the next block's ramp
    int64_t playTime = 0;
    int32_t framesMixedLastBlock = 0;  // 0: the whole block
    float pitch = 1.0f;
    float currentGain = 1.0f;
    float targetGain = 1.0f;
    float coneOuterGain = 0.0f;
    float minGain = 0.0f;
    float maxGain = 1.0f;
    float coneInnerAngle = 360.0f;
    float coneOuterAngle = 360.0f;
    float referenceDistance = 1.0f;
    float maxDistance = FLT_MAX;
    float rolloffFactor = 1.0f;
    float position[3] = {};
    float velocity[3] = {};
    float direction[3] = {};
    uint8_t relative = 0;
    uint8_t looping = 0;
    int32_t distanceModel = AL_INVERSE_DISTANCE_CLAMPED;
    uint32_t sampleOffset = 0;
    uint32_t fraction = 0;  // 14 fraction bits
    float dopplerFactor = 1.0f;
    MixerBuffer* currentBuffer = nullptr;
    int32_t sourceType = AL_UNDETERMINED;
    float dopplerPitch = 1.0f;
    AudioBus* bus = nullptr;  // none until the first block, when the mixer takes the main bus
};

struct ALCcontext {
    int32_t distanceModel = AL_NONE;
    float listenerPosition[3] = {};
    float listenerVelocity[3] = {};
    float listenerUp[3] = {0.0f, 1.0f, 0.0f};
    float listenerAt[3] = {0.0f, 0.0f, -1.0f};
    float listenerGain = 1.0f;
    float dopplerFactor = 1.0f;
    float dopplerVelocity = 1.0f;
    float speedOfSound = 343.3f;
    uint32_t playListenerMask = 1;
    Mutex lock;  // "ALC"
    MixerSource* sourceHead = nullptr;
    MixerSource* sourceTail = nullptr;
    int32_t nextSourceId = 1;
    MixerSource* freeSources = nullptr;  // deleted sources, most recent first, through next
    MixerBuffer* bufferHead = nullptr;
    MixerBuffer* bufferTail = nullptr;
    int32_t nextBufferId = 1;
    ALCdevice_struct* device = nullptr;
};

// Context and process.
ALCcontext* alcCreateContext(ALCdevice_struct* device);
// Also releases the sources, buffers and lock that the context still holds.
void alcDestroyContext(ALCcontext* context);
bool alcMakeContextCurrent(ALCcontext* context);
ALCcontext* alcGetCurrentContext();
// Opens the output device and makes a context on it current; refused while a context is current.
bool alcInitialise();
// The last error, cleared by the read.
int32_t alGetError();
// Sets the last error (the device and reader layers report through it too).
void alSetError(int32_t error);

// Sources.
void alGenSources(int32_t n, int32_t* ids);
void alDeleteSources(int32_t n, const int32_t* ids);
void alSourcePlay(int32_t id);
void alSourcePause(int32_t id);
void alSourceStop(int32_t id);
// A buffer already in a queue (this source's or another's) is skipped.
void alSourceQueueBuffers(int32_t id, int32_t n, const int32_t* bufferIds);
void alSourceUnqueueBuffers(int32_t id, int32_t n, int32_t* bufferIds);
void alSourcef(int32_t id, int32_t param, float value);
void alSourcei(int32_t id, int32_t param, int32_t value);
void alSource3f(int32_t id, int32_t param, float x, float y, float z);
void alSourced(int32_t id, int32_t param, double value);
void alGetSourcef(int32_t id, int32_t param, float* value);
void alGetSourcei(int32_t id, int32_t param, int32_t* value);
void alSetPlayListenerMask(uint32_t mask);
void alSourceSetListenerMask(int32_t id, uint32_t mask);
void alSourceSetBus(int32_t id, AudioBus* bus);
void alDistanceModel(int32_t model);

// Buffers.
void alGenBuffers(int32_t n, int32_t* ids);
// A buffer that any source, live or deleted, has current or queued is refused with
// AL_INVALID_OPERATION and nothing is deleted: the mixer may be reading it, and a recycled source
// comes back with its buffer and queue.
void alDeleteBuffers(int32_t n, const int32_t* ids);
// A rate of 0 or below is refused with AL_INVALID_VALUE, like a bad size.
void alBufferData(int32_t id, int32_t format, const void* data, int32_t size, int32_t frequency);
void alGetBufferi(int32_t id, int32_t param, int32_t* value);
bool alIsBuffer(int32_t id);
void alBufferSetName(int32_t id, const char* text);
void alBufferOwnData(int32_t id);

// Listener.
void alListenerf(int32_t param, float value);
void alListener3f(int32_t param, float x, float y, float z);
void alListenerfv(int32_t param, const float* values);

// An integer parameter of a source as a result; 0 where alGetSourcei leaves the value alone (no
// context, no such source, an unknown parameter).
int32_t Mixer_SourceInt(int32_t id, int32_t param);

// Every source of the current context, live or deleted, that is routed to the bus goes back to
// no bus (the main bus from the next block): a bus leaving the graph leaves no link behind.
void Mixer_DetachBus(AudioBus* bus);

// The audio tick's time (microseconds), recorded at the start of each tick; alSourcePlay stamps
// sources with it. Main thread.
void Mixer_SetTickTime(int64_t time);
int64_t Mixer_GetTickTime();
