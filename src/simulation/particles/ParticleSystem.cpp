/*
 * Keeps the table of particle systems, makes particles in them, and steps and draws them. A
 * request for particles passes CanCreate, then AddParticles picks the first emitter, asks
 * ParticleSystem_TakeRoom how many fit and initialises that many. ParticleSystem_Update runs the
 * three list passes over the emitters, and spawns made during the first pass come back in through
 * ParticleSystem_CreateParticles. The system's particleCount has to match its lists, so code that
 * adds or removes particles must adjust it too: TakeRoom raises it, Update lowers it and
 * ClearParticles zeroes it.
 */
#include "simulation/particles/ParticleSystem.h"

#include "graphics/particles/ParticleShapes.h"
#include "runtime/diagnostics/Console.h"
#include "simulation/particles/ParticleAssets.h"
#include "simulation/particles/ParticleEffects.h"
#include "simulation/particles/ParticleList.h"
#include "simulation/particles/ParticleSystemRecord.h"
#include "simulation/particles/ParticleType.h"

#include <algorithm>
#include <vector>

namespace {

// The most particles one system holds. Particles that spawn their own kind (a type whose death
// makes more of itself, or two types that make each other) multiply every generation and would
// take all memory within seconds; no drawn effect comes near this.
constexpr int32_t kMostParticles = int32_t(1) << 18;

// The one owner of the particle systems; an empty slot is a null entry.
std::vector<std::unique_ptr<CParticleSystem>> s_systems;

// Reports a missing system or type to the console; true when both exist.
bool CanCreate(int32_t index, int32_t type) {
    if (!ParticleSystem_Get(index)) {
        g_DebugConsole->Output("part_particles_create :: particle system does not exist!\n");
        return false;
    }
    if (!ParticleType_Exists(type)) {
        g_DebugConsole->Output("part_particles_create :: particle type does not exist!\n");
        return false;
    }
    return true;
}

// The emitter that takes created particles: the first slot, made when there is none. A first slot
// destroyed and no longer dying would hold particles that no update ever removes: it dies again.
CParticleEmitter& FirstEmitter(int32_t index, CParticleSystem& system) {
    if (system.emitters.empty()) ParticleEmitter_Create(index);
    CParticleEmitter& first = *system.emitters.front();
    if (!first.exists) first.dying = true;
    return first;
}

// Adds particles to the first emitter, as many as the system has room for; returns the index of
// the first one added.
size_t AddParticles(int32_t index, float x, float y, int32_t type, int32_t number) {
    // The system is dereferenced unchecked, so callers must have passed CanCreate first.
    CParticleEmitter& emitter = FirstEmitter(index, *ParticleSystem_Get(index));
    const size_t first = emitter.particles.size();
    number = ParticleSystem_TakeRoom(index, number);
    // Growing the list may move its storage, so references to its particles held by a caller end
    // here. A grant of 0 or less adds nothing.
    for (int32_t i = 0; i < number; ++i) Particle_Init(&emitter.particles.emplace_back(), x, y, type);
    return first;
}

}  // namespace

CParticleSystem* ParticleSystem_Get(int32_t index) {
    // The sign is tested before the cast, which would turn -1 into a huge index. The pointer
    // outlives growth of the table, because the slots only own the systems and do not contain
    // them.
    return index >= 0 && size_t(index) < s_systems.size() ? s_systems[size_t(index)].get() : nullptr;
}

bool ParticleSystem_Exists(int32_t index) { return ParticleSystem_Get(index) != nullptr; }

int32_t ParticleSystem_TakeSlot() {
    // Takes the lowest empty slot: with 0 and 2 in use the answer is 1. The index of a destroyed
    // system can therefore come to name a new one.
    size_t slot = 0;
    while (slot < s_systems.size() && s_systems[slot]) ++slot;
    if (slot == s_systems.size()) s_systems.emplace_back();
    s_systems[slot] = std::make_unique<CParticleSystem>();
    return int32_t(slot);
}

// The layer element refers to its system by index, so it is deleted before the slot is emptied;
// left behind, it could later point at whichever system reuses the slot.
void ParticleSystem_Destroy(int32_t index) {
    CParticleSystem* system = ParticleSystem_Get(index);
    if (!system) return;
    ParticleSystem_RemoveEmitters(*system);
    ParticleSystem_DeleteElement(*system);
    s_systems[size_t(index)].reset();
    Effect_ForgetSystem(index);
}

void ParticleSystem_DestroyAll() {
    // Destroying a system empties its slot but does not shorten the table, so the walk is stable
    // and indices start from 0 again only after the clear.
    for (size_t i = 0; i < s_systems.size(); ++i) ParticleSystem_Destroy(int32_t(i));
    s_systems.clear();
    s_systems.shrink_to_fit();
}

// The position is only an offset added when drawing. Particles keep their own coordinates, so
// moving a system shifts those already in it as well.
void ParticleSystem_SetPosition(int32_t index, float x, float y) {
    if (CParticleSystem* system = ParticleSystem_Get(index)) system->x = x, system->y = y;
}
void ParticleSystem_SetDrawOrder(int32_t index, bool oldestFirst) {
    if (CParticleSystem* system = ParticleSystem_Get(index)) system->oldestFirst = oldestFirst;
}
// Only ParticleSystem_UpdateAll asks for this flag; a direct ParticleSystem_Update steps the
// system regardless.
void ParticleSystem_SetAutoUpdate(int32_t index, bool on) {
    if (CParticleSystem* system = ParticleSystem_Get(index)) system->automaticUpdate = on;
}
void ParticleSystem_SetAutoDraw(int32_t index, bool on) {
    if (CParticleSystem* system = ParticleSystem_Get(index)) system->automaticDraw = on;
}
bool ParticleSystem_GetAutoDraw(int32_t index) {
    const CParticleSystem* system = ParticleSystem_Get(index);
    return system && system->automaticDraw;
}
// A missing system answers 0, which is also a valid depth.
float ParticleSystem_GetDepth(int32_t index) {
    const CParticleSystem* system = ParticleSystem_Get(index);
    return system ? system->depth : 0.0f;
}
int32_t ParticleSystem_GetElement(int32_t index) {
    const CParticleSystem* system = ParticleSystem_Get(index);
    return system ? system->element : -1;
}

// Grants as many of the wanted particles as fit and counts them at once, so the caller must add
// exactly the number returned. With 262140 held of 262144, a wish for 10 gets 4 and the console
// message; the flag keeps later refusals quiet. A missing system or a wish of 0 or less gets its
// number back uncounted.
int32_t ParticleSystem_TakeRoom(int32_t index, int32_t wanted) {
    CParticleSystem* system = ParticleSystem_Get(index);
    if (!system || wanted <= 0) return wanted;
    const int32_t room = kMostParticles - system->particleCount;
    if (wanted > room && !system->fullReported) {
        system->fullReported = true;
        g_DebugConsole->Output("Particle system %d holds %d particles, the most it may: no more are made in it\n", index,
                               kMostParticles);
    }
    const int32_t taken = std::min(wanted, room);
    system->particleCount += taken;
    return taken;
}

void ParticleSystem_ClearParticles(int32_t index) {
    CParticleSystem* system = ParticleSystem_Get(index);
    if (!system) return;
    for (auto& emitter : system->emitters) emitter->particles.clear();
    // Without this the emptied lists would still use up the system's room.
    system->particleCount = 0;
}

int32_t ParticleSystem_CountParticles(int32_t index) {
    const CParticleSystem* system = ParticleSystem_Get(index);
    return system ? system->particleCount : 0;
}

void ParticleSystem_CreateParticles(int32_t index, float x, float y, int32_t type, int32_t number) {
    if (CanCreate(index, type)) AddParticles(index, x, y, type, number);
}

void ParticleSystem_CreateParticlesColour(int32_t index, float x, float y, int32_t type, int32_t colour,
                                          int32_t number) {
    if (!CanCreate(index, type)) return;
    const size_t first = AddParticles(index, x, y, type, number);
    ParticleList& particles = ParticleSystem_Get(index)->emitters.front()->particles;
    // Everything from first to the end was added just now; in a full system that is nothing.
    for (size_t i = first; i < particles.size(); ++i) particles[i].colour = colour;
}

void ParticleSystem_Update(int32_t index) {
    CParticleSystem* system = ParticleSystem_Get(index);
    if (!system) return;
    // Spawns may only grow the first emitter's list, never the emitter table: index by slot.
    for (size_t slot = 0; slot < system->emitters.size(); ++slot) {
        // Spawns from later slots land in the first emitter after its turn, so they are first aged
        // in the next step.
        CParticleEmitter& emitter = *system->emitters[slot];
        if (!emitter.enabled || !(emitter.exists || emitter.dying)) continue;
        // Spawns inside the pass raise particleCount through TakeRoom. The right side of a
        // compound assignment is evaluated first, so the subtraction sees the raised count: 10
        // held, 3 spawned and 2 dead leaves 13 - 2 = 11.
        system->particleCount -= int32_t(ParticleList_StepLife(index, emitter.particles));
        ParticleList_StepMotion(emitter.particles);
        ParticleList_StepLooks(emitter.particles);
        // Streaming comes after the passes, so new particles are not aged or moved until the next
        // step. A dying emitter streams nothing.
        if (emitter.exists && emitter.mode != 1 && emitter.number != 0)
            ParticleEmitter_Burst(index, int32_t(slot), emitter.streamType, emitter.number);
        if (emitter.dying && emitter.particles.empty()) emitter.dying = false;
    }
}

void ParticleSystem_UpdateAll() {
    // A system's update may not create or destroy systems, but the table is re-read for safety.
    for (size_t i = 0; i < s_systems.size(); ++i) {
        const CParticleSystem* system = s_systems[i].get();
        if (system && system->automaticUpdate) ParticleSystem_Update(int32_t(i));
    }
}

void ParticleSystem_Draw(int32_t index, int32_t colour, float alpha) {
    const CParticleSystem* system = ParticleSystem_Get(index);
    if (!system) return;
    for (const auto& emitter : system->emitters) {
        // Existence is not asked for, so the remaining particles of a dying emitter are still
        // drawn.
        if (!emitter->enabled) continue;
        const int32_t count = int32_t(emitter->particles.size());
        if (system->oldestFirst) {
            ParticleList_Draw(emitter->particles, 0, count, 1, system->x, system->y, colour, alpha);
        } else {
            // For an empty list the start is -1, equal to the end, and nothing is drawn.
            ParticleList_Draw(emitter->particles, count - 1, -1, -1, system->x, system->y, colour, alpha);
        }
    }
}

const CParticleEmitter* ParticleSystem_GetEmitter(int32_t index, int32_t emitter) {
    const CParticleSystem* system = ParticleSystem_Get(index);
    if (!system || emitter < 0 || size_t(emitter) >= system->emitters.size()) return nullptr;
    // The record is returned whatever its exists flag says.
    return system->emitters[size_t(emitter)].get();
}

void ParticleSystem_Init() {
    ParticleType_FreeAll();
    ParticleSystem_DestroyAll();
    ParticleAssets_FreeAll();
}

// Emitters are removed while the types still exist. ParticleSystem_DestroyAll then calls
// ParticleSystem_RemoveEmitters on the same systems again, so that function must accept a system
// it has already emptied.
void ParticleSystem_Shutdown() {
    for (size_t i = 0; i < s_systems.size(); ++i)
        if (s_systems[i]) ParticleSystem_RemoveEmitters(*s_systems[i]);
    ParticleType_FreeAll();
    ParticleSystem_DestroyAll();
    ParticleAssets_FreeAll();
    ParticleShapes_ReleaseTextures();
}

// With slots 0 and 3 in use out of 5, the count is 2, the highest index 3 and the slots 5.
int32_t ParticleCounts_Systems(int32_t* highest, int32_t* slots) {
    int32_t count = 0, last = -1;
    for (size_t i = 0; i < s_systems.size(); ++i) {
        if (!s_systems[i]) continue;
        ++count;
        last = int32_t(i);
    }
    if (highest) *highest = last;
    if (slots) *slots = int32_t(s_systems.size());
    return count;
}

int32_t ParticleCounts_Types(int32_t* highest, int32_t* slots) {
    int32_t last = -1;
    // The loop serves only the highest index; the count comes from ParticleType_Count.
    for (int32_t i = 0; i < ParticleType_Slots(); ++i)
        if (ParticleType_Exists(i)) last = i;
    if (highest) *highest = last;
    if (slots) *slots = ParticleType_Slots();
    return ParticleType_Count();
}
