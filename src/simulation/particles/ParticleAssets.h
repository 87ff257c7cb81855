#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CLayerParticleElement;
struct GameDataChunk;

// Ready-made particle systems of the data file: emitter assets, each with the particle type made
// for it at load, and system assets, each a named list of emitter assets. Both tables live from
// the data file's load to start-up or shutdown. Main thread only.

struct CParticleEmitterAsset {
    std::string name;
    bool enabled = true;
    int32_t mode = 0;  // 0 stream, 1 burst
    int32_t number = 0;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int32_t distribution = 0;
    int32_t shape = 0;
    int32_t streamType = -1;
};

struct CParticleSystemAsset {
    std::string name;
    bool hasName = false;
    int32_t xorigin = 0, yorigin = 0;
    int32_t drawOrder = 0;  // 0 oldest first, 1 newest first
    int32_t index = 0;
    std::vector<int32_t> emitters;  // emitter asset indices, in the record's order
};

// Readers of the "PSEM" and "PSYS" chunks; false, with the view failed, for a record, name or
// emitter index outside the file or the emitter table.
bool ParticleEmitterAsset_Load(GameDataChunk& chunk);
bool ParticleSystemAsset_Load(GameDataChunk& chunk);
// Empties both tables (start-up, shutdown).
void ParticleAssets_FreeAll();

const CParticleSystemAsset* ParticleSystemAsset_Get(int32_t index);
const CParticleEmitterAsset* ParticleEmitterAsset_Get(int32_t index);

// A system made from the asset, on the element when one is given (a room or sequence element),
// else as ParticleSystem_Create makes it (-1 on the same failures). A missing asset gives a system
// without emitters. Systems made from one asset share its particle types.
int32_t ParticleSystem_CreateFromAsset(int32_t asset, int32_t layerId, bool persistent,
                                       CLayerParticleElement* element = nullptr);
