#pragma once

#include <cstdint>

struct cAudio_Sound;
struct CEmitter;
struct TVObjectBase;

// A request to play a sound: plainly, at a position, or on an emitter.
struct SPlaySoundParams {
    enum Kind : int32_t { Plain = 0, AtPosition = 1, OnEmitter = 2 };

    int32_t kind = Plain;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float falloffReference = 0.0f, falloffMax = 1.0f, falloffFactor = 1.0f;
    cAudio_Sound* soundRecord = nullptr;
    int32_t sound = -1;
    CEmitter* emitterRecord = nullptr;  // not checked for being active
    int32_t emitter = -1;
    float priority = 0.0f;
    bool loop = false;
    float gain = 1.0f;
    float offset = -1.0f;  // seconds; -1 none
    float pitch = 1.0f;
    int32_t listenerMask = 1;

    void InitPlain(int32_t soundId, float requestPriority, bool requestLoop);
    void InitAtPosition(int32_t soundId, float px, float py, float pz, float reference, float max, float factor,
                        float requestPriority, bool requestLoop);
    void InitOnEmitter(int32_t soundId, int32_t emitterId, float requestPriority, bool requestLoop);
    // A request from a script struct's members ("sound", "emitter", "position", ...): members that
    // are missing or not numbers or booleans keep their defaults. A null struct gives the defaults.
    void FromStruct(TVObjectBase* request);

    // True (after logging why) when the request cannot play.
    static bool CheckInvalid(const SPlaySoundParams& params);
    // The voice id, or -1.
    static int32_t Play(const SPlaySoundParams& params);

private:
    void InitCommon(int32_t soundId, int32_t emitterId, float requestPriority, bool requestLoop);
};
