#pragma once

#include <cstdint>

// The single ear: position, velocity, orientation and the master gain. Exists from audio start-up
// to shutdown.
struct AudioListener {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float vx = 0.0f, vy = 0.0f, vz = 0.0f;
    float atX = 0.0f, atY = 0.0f, atZ = 1.0f;
    float upX = 0.0f, upY = 1.0f, upZ = 0.0f;
    float gain = 1.0f;

    void SetPosition(float px, float py, float pz);
    void SetVelocity(float vx_, float vy_, float vz_);
    void SetOrientation(float ax, float ay, float az, float ux, float uy, float uz);
    // Stores max(gain, 0) and gives it to the mixer.
    void SetGain(float value);
    // Pushes position, velocity and orientation to the mixer (every tick).
    void Update() const;
};

// The listener while audio is on, else null.
AudioListener* Audio_GetListener();
void Audio_CreateListener();
void Audio_DestroyListener();

// New maps of the listener's values ("x" ... "up_z") and of its description; -1 for any index but
// 0 (there is one listener).
int32_t Audio_GetListenerData(int32_t index);
int32_t Audio_GetListenerInfo(int32_t index);

// The mask new and reused emitters take (the output's mask is 1).
int32_t Audio_GetDefaultListenerMask();
void Audio_SetDefaultListenerMask(int32_t mask);

// The falloff model of positioned voices: 0 none, 1-8 the mixer's distance models in order.
void Audio_SetFalloffModel(int32_t model);
// The mixer's model for the current one; -1 (logged) for an unknown model.
int32_t Audio_GetFalloffModelAL();
