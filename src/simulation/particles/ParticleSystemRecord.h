#pragma once

#include "simulation/particles/ParticleSystem.h"

#include <memory>
#include <string>
#include <vector>

struct CLayerParticleElement;

// One particle system: what the files of the particle module share about it.
struct CParticleSystem {
    // Slot order is creation order of slots; a slot is reused once it neither exists nor is dying.
    std::vector<std::unique_ptr<CParticleEmitter>> emitters;
    bool oldestFirst = true;
    float depth = 0;
    float x = 0, y = 0;
    bool automaticUpdate = true;
    bool automaticDraw = true;
    int32_t element = -1;  // its layer element in the running room
    bool destroyAtRoomEnd = false;
    // The layer it left at the last room end, to be found by name in the next room.
    std::string layerName;
    bool depthQueued = false;
    // The particles of all its emitters, kept where particles are added and removed, so that the
    // limit on them costs nothing per add.
    int32_t particleCount = 0;
    // Whether the console has been told that the system is full.
    bool fullReported = false;
};

// Takes room in the system for as many of the wanted particles as it may still hold (all of them
// for a count of 0 or less) and returns that number: the caller adds exactly that many to its
// emitters. The first refusal is told on the console.
int32_t ParticleSystem_TakeRoom(int32_t index, int32_t wanted);

CParticleSystem* ParticleSystem_Get(int32_t index);
// The lowest empty slot (or a new one), holding a record with the defaults.
int32_t ParticleSystem_TakeSlot();
// A new record with the defaults in the lowest empty slot (or a new one), holding the element
// (null: none yet) and taking the depth of the layer when one was named.
int32_t ParticleSystem_Alloc(int32_t layerId, bool persistent, CLayerParticleElement* element);
// Frees every emitter with its particles (the existing-emitter count follows).
void ParticleSystem_RemoveEmitters(CParticleSystem& system);
// Deletes the system's layer element in the running room.
void ParticleSystem_DeleteElement(CParticleSystem& system);
