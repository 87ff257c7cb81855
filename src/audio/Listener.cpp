/*
 * Holds the listener's state and hands it, with the falloff model, to the mixer through OpenAL
 * calls. Position, velocity and orientation are only stored by their setters and reach the mixer
 * at the next Update, while gain is sent as soon as it is set. The default mask and the falloff
 * model live outside the listener object, so they survive its destruction.
 */
#include "audio/Listener.h"

#include "audio/AudioEngine.h"
#include "audio/mixer/MixerContext.h"
#include "data/structures/DSMapServices.h"
#include "runtime/diagnostics/Console.h"

#include <cmath>
#include <memory>

namespace {

std::unique_ptr<AudioListener> s_listener;
int32_t s_defaultListenerMask = 1;
int32_t s_falloffModel = 0;

// The mixer's distance model of each falloff model, by number.
constexpr int32_t kMixerModels[] = {
    AL_NONE,
    AL_INVERSE_DISTANCE,
    AL_INVERSE_DISTANCE_CLAMPED,
    AL_LINEAR_DISTANCE,
    AL_LINEAR_DISTANCE_CLAMPED,
    AL_EXPONENT_DISTANCE,
    AL_EXPONENT_DISTANCE_CLAMPED,
    AL_INVERSE_DISTANCE_FADE,
    AL_EXPONENT_DISTANCE_FADE,
};
// Nine entries make 0 to 8 the valid models; both range checks follow the table when it grows.
constexpr int32_t kModelCount = int32_t(sizeof(kMixerModels) / sizeof(kMixerModels[0]));

// Reading the error also clears it, so a call after each step ties the error to that step. The
// format needs exactly one integer placeholder.
void LogError(const char* format) {
    const int32_t error = alGetError();
    if (error != AL_NO_ERROR) g_DebugConsole->Output(format, error);
}

}  // namespace

void AudioListener::SetPosition(float px, float py, float pz) {
    x = px;
    y = py;
    z = pz;
}

void AudioListener::SetVelocity(float vx_, float vy_, float vz_) {
    vx = vx_;
    vy = vy_;
    vz = vz_;
}

void AudioListener::SetOrientation(float ax, float ay, float az, float ux, float uy, float uz) {
    atX = ax;
    atY = ay;
    atZ = az;
    upX = ux;
    upY = uy;
    upZ = uz;
}

void AudioListener::SetGain(float value) {
    gain = value > 0.0f ? value : 0.0f;  // NaN gives 0
    alListenerf(AL_GAIN, gain);
}

void AudioListener::Update() const {
    // Without a context the values just stay stored, and a later tick sends them.
    if (!alcGetCurrentContext()) return;
    alListener3f(AL_POSITION, x, y, z);
    LogError("Error setting listener position %d\n");
    alListener3f(AL_VELOCITY, vx, vy, vz);
    LogError("Error setting listener velocity %d\n");
    // AL_ORIENTATION takes six floats in this order, the look direction before the up vector.
    const float orientation[6] = {atX, atY, atZ, upX, upY, upZ};
    alListenerfv(AL_ORIENTATION, orientation);
    LogError("Error setting listener orientation %d\n");
}

AudioListener* Audio_GetListener() { return s_listener.get(); }
// Replaces an existing listener with one at default values; pointers from Audio_GetListener taken
// before this no longer hold.
void Audio_CreateListener() { s_listener = std::make_unique<AudioListener>(); }
void Audio_DestroyListener() { s_listener.reset(); }

int32_t Audio_GetListenerData(int32_t index) {
    const AudioListener* l = s_listener.get();
    if (index != 0 || !l) return -1;
    // Each entry is three arguments, a key, a number and a text or null, and the count must match
    // them: 3 for position, 3 for velocity and 6 for orientation make 12.
    return DS_CreateMapFromPairs(12, "x", double(l->x), nullptr, "y", double(l->y), nullptr, "z", double(l->z), nullptr,
                                 "vx", double(l->vx), nullptr, "vy", double(l->vy), nullptr, "vz", double(l->vz), nullptr,
                                 "lookat_x", double(l->atX), nullptr, "lookat_y", double(l->atY), nullptr, "lookat_z",
                                 double(l->atZ), nullptr, "up_x", double(l->upX), nullptr, "up_y", double(l->upY),
                                 nullptr, "up_z", double(l->upZ), nullptr);
}

int32_t Audio_GetListenerInfo(int32_t index) {
    if (index != 0) return -1;
    // A fixed description, which unlike the data map needs no listener to exist.
    return DS_CreateMapFromPairs(3, "name", 0.0, "default", "mask", 1.0, nullptr, "index", 0.0, nullptr);
}

int32_t Audio_GetDefaultListenerMask() { return s_defaultListenerMask; }
void Audio_SetDefaultListenerMask(int32_t mask) { s_defaultListenerMask = mask; }

void Audio_SetFalloffModel(int32_t model) {
    if (Audio_NoAudio()) return;
    // Stored before the range check, so an unknown model such as 9 is remembered: the mixer keeps
    // its former model, and Audio_GetFalloffModelAL returns -1 until a valid one is set.
    s_falloffModel = model;
    if (model < 0 || model >= kModelCount) {
        g_DebugConsole->Output("Attempting to set audio falloff to unknown model\n");
        return;
    }
    if (Audio_Enabled()) alDistanceModel(kMixerModels[model]);
}

int32_t Audio_GetFalloffModelAL() {
    if (s_falloffModel < 0 || s_falloffModel >= kModelCount) {
        g_DebugConsole->Output("Audio falloff is an unknown model\n");
        return -1;
    }
    return kMixerModels[s_falloffModel];
}
