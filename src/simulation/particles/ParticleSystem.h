#pragma once

#include "simulation/particles/Particle.h"

#include <cstdint>

// Particle systems: containers of emitters that sit on a room layer through a particle-system
// element, are updated once a step and drawn with their layer. Systems and their emitters live in
// process-wide slot tables addressed by index; a system outlives its room only when persistent,
// and then follows its layer's name into the next room. Main thread only.

enum ParticleEmitterShape : int32_t {
    PARTICLE_REGION_RECTANGLE = 0,
    PARTICLE_REGION_ELLIPSE = 1,
    PARTICLE_REGION_DIAMOND = 2,
    PARTICLE_REGION_LINE = 3,
};

enum ParticleDistribution : int32_t {
    PARTICLE_DISTRIBUTION_LINEAR = 0,
    PARTICLE_DISTRIBUTION_GAUSSIAN = 1,
    PARTICLE_DISTRIBUTION_INVERSE_GAUSSIAN = 2,
};

struct CParticleEmitter {
    ParticleList particles;
    bool exists = false;
    // Destroyed while particles remained: they live on and the slot is not reused until they die.
    bool dying = false;
    const char* name = nullptr;  // the emitter asset's name it was made from, else null
    bool enabled = true;
    int32_t mode = -1;    // 0 stream, 1 burst (from an asset); -1 when made by a script
    int32_t number = 0;   // particles a step of the stream; negative: a chance of one in -number
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int32_t distribution = PARTICLE_DISTRIBUTION_LINEAR;
    int32_t shape = PARTICLE_REGION_RECTANGLE;
    int32_t streamType = 0;

    // Back to a new emitter's settings; the particles and the existence flags stay.
    void ResetSettings();
};

// Systems. Everything does nothing, or answers -1 or false, for a missing system.
// Needs the layer model of version-2 data, else -1. Layer -1 puts the system at depth 0 on a
// dynamic layer of the running room; another id names a layer of the target room (-1 when it has
// none).
int32_t ParticleSystem_Create(int32_t layerId, bool persistent);
void ParticleSystem_Clear(int32_t index, bool relayer);
void ParticleSystem_Destroy(int32_t index);
void ParticleSystem_DestroyAll();
bool ParticleSystem_Exists(int32_t index);
// Stores the depth; the element moves at the next deferred point (ParticleSystem_ApplyDepth).
void ParticleSystem_SetDepth(int32_t index, float depth);
void ParticleSystem_SetLayer(int32_t index, int32_t layerId);
int32_t ParticleSystem_GetLayer(int32_t index);
void ParticleSystem_SetPosition(int32_t index, float x, float y);
void ParticleSystem_SetDrawOrder(int32_t index, bool oldestFirst);
void ParticleSystem_SetAutoUpdate(int32_t index, bool on);
void ParticleSystem_SetAutoDraw(int32_t index, bool on);
bool ParticleSystem_GetAutoDraw(int32_t index);
float ParticleSystem_GetDepth(int32_t index);
// The layer element of the system in the running room, -1 when none.
int32_t ParticleSystem_GetElement(int32_t index);
void ParticleSystem_ClearParticles(int32_t index);
int32_t ParticleSystem_CountParticles(int32_t index);
// Adds particles to the system's first emitter, made when the system has none.
void ParticleSystem_CreateParticles(int32_t index, float x, float y, int32_t type, int32_t number);
void ParticleSystem_CreateParticlesColour(int32_t index, float x, float y, int32_t type, int32_t colour,
                                          int32_t number);
void ParticleSystem_Update(int32_t index);
// Every system with automatic update, in index order: the step's last stage.
void ParticleSystem_UpdateAll();
void ParticleSystem_Draw(int32_t index, int32_t colour, float alpha);
// The emitter record of a slot, null for a missing system or a slot outside its emitters.
const CParticleEmitter* ParticleSystem_GetEmitter(int32_t index, int32_t emitter);

// Runner hooks: room end and start carry persistent systems across rooms; the deferred point
// moves systems whose depth changed; start-up and shutdown empty every table.
void ParticleSystem_RoomEnd();
void ParticleSystem_RoomStart();
void ParticleSystem_ApplyDepth();
void ParticleSystem_Init();
void ParticleSystem_Shutdown();

// For the resource counts: the systems (types) that exist, and when asked the highest index in use
// (-1 for none) and the slots of the table.
int32_t ParticleCounts_Systems(int32_t* highest = nullptr, int32_t* slots = nullptr);
int32_t ParticleCounts_Types(int32_t* highest = nullptr, int32_t* slots = nullptr);
// Emitters that exist, over every system.
int32_t ParticleCounts_Emitters();

// Emitters of a system. Nothing happens for a missing system or an emitter outside its slots.
int32_t ParticleEmitter_Create(int32_t system);
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);
void ParticleEmitter_DestroyAll(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t emitter);
void ParticleEmitter_Clear(int32_t system, int32_t emitter);
void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                               int32_t shape, int32_t distribution);
void ParticleEmitter_SetStream(int32_t system, int32_t emitter, int32_t type, int32_t number);
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t number);

// a to b by the distribution: linear, or a normal value cut to three deviations (gaussian), or
// that value's halves swapped so the edges are likeliest (inverse gaussian).
float Particle_RandomByDistribution(float a, float b, int32_t distribution);
