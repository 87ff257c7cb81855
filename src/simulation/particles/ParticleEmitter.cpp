/*
 * Keeps the emitters of each particle system and scatters their bursts over a region. An emitter
 * is named by its system and its slot in that system's list, and the functions here look both up
 * again on each call. Destroying one emitter just marks its slot as dying and leaves its particles
 * in place, while removing all emitters of a system frees slots and particles at once. A running
 * total of existing emitters has to change with each step that sets or clears an emitter's exists
 * flag.
 */
#include "simulation/particles/ParticleSystem.h"

#include "functions/Random.h"
#include "runtime/diagnostics/Console.h"
#include "simulation/particles/ParticleSystemRecord.h"

#include <algorithm>
#include <cmath>

namespace {

// Emitters that exist, over every system: the resource counts show it.
int32_t s_existingEmitters = 0;

// Returns the slot's record even when the emitter was destroyed; ExistingEmitter adds that test.
CParticleEmitter* EmitterOf(int32_t system, int32_t emitter) {
    CParticleSystem* record = ParticleSystem_Get(system);
    if (!record || emitter < 0 || size_t(emitter) >= record->emitters.size()) return nullptr;
    return record->emitters[size_t(emitter)].get();
}

CParticleEmitter* ExistingEmitter(int32_t system, int32_t emitter) {
    CParticleEmitter* record = EmitterOf(system, emitter);
    return record && record->exists ? record : nullptr;
}

// A point of the emitter's region in unit coordinates (u, v), rejected and drawn again until it
// lies in the region's shape.
void DrawPoint(const CParticleEmitter& emitter, float* u, float* v) {
    for (;;) {
        *u = Particle_RandomByDistribution(0, 1, emitter.distribution);
        *v = Particle_RandomByDistribution(0, 1, emitter.distribution);
        // Drawn this way, both coordinates would crowd towards 0 and 1 and fill the corners.
        // Making one of them uniform again spreads the points along all four edges. A line uses u
        // alone and is left as it is.
        if (emitter.distribution == PARTICLE_DISTRIBUTION_INVERSE_GAUSSIAN && emitter.shape != PARTICLE_REGION_LINE) {
            if (Random_Real(1) < 0.5) {
                *u = float(Random_Real(1));
            } else {
                *v = float(Random_Real(1));
            }
        }
        const float du = *u - 0.5f, dv = *v - 0.5f;
        // The unit region is tested as a circle of radius 0.5, hence 0.25, and becomes an ellipse
        // when scaled. The point (0.9, 0.9) gives 0.16 + 0.16 = 0.32 and is drawn again.
        if (emitter.shape == PARTICLE_REGION_ELLIPSE && dv * dv + du * du > 0.25f) continue;
        if (emitter.shape == PARTICLE_REGION_DIAMOND && std::fabs(du) + std::fabs(dv) > 0.5f) continue;
        return;
    }
}

}  // namespace

// Leaves exists, dying and the particles alone, so clearing an emitter keeps both its slot and
// what it has already emitted.
void CParticleEmitter::ResetSettings() {
    enabled = true;
    mode = -1;
    number = 0;
    xmin = xmax = ymin = ymax = 0;
    shape = PARTICLE_REGION_RECTANGLE;
    distribution = PARTICLE_DISTRIBUTION_LINEAR;
    streamType = 0;
    name = nullptr;
}

float Particle_RandomByDistribution(float a, float b, int32_t distribution) {
    // An empty or reversed range, or NaN, gives a without using a random number.
    if (!(b - a > 0.0f)) return a;
    if (distribution == PARTICLE_DISTRIBUTION_LINEAR) return a + float(Random_Real(1)) * (b - a);
    double d = 0;
    do {
        // d lies between -3 and 3 and is kept with a probability that follows the bell curve, so
        // values near 0 are the most common.
        d = (Random_Real(1) - 0.5) * 6.0;
    } while (!(std::exp(-d * d / 2.0) > Random_Real(1)));
    // Both cases move d into 0 to 6. The Gaussian one puts the peak in the middle at 3; the other
    // wraps negative values round, so the peaks sit at the two ends. For a = 0, b = 12 and d = -1,
    // the first gives 2 / 6 of the range, 4, and the second 5 / 6, 10.
    const double c = distribution == PARTICLE_DISTRIBUTION_GAUSSIAN ? d + 3.0 : (d < 0 ? d + 6.0 : d);
    return a + float(c * 0.16666667 * double(b - a));
}

int32_t ParticleEmitter_Create(int32_t system) {
    CParticleSystem* record = ParticleSystem_Get(system);
    if (!record) return -1;
    auto& slots = record->emitters;
    // A dying slot is not reused, since its list can still hold particles of the destroyed
    // emitter.
    auto free = std::find_if(slots.begin(), slots.end(), [](const auto& e) { return !e->exists && !e->dying; });
    if (free == slots.end()) free = slots.insert(slots.end(), std::make_unique<CParticleEmitter>());
    CParticleEmitter& emitter = **free;
    emitter.ResetSettings();
    emitter.exists = true;
    emitter.dying = false;
    ++s_existingEmitters;
    return int32_t(free - slots.begin());
}

void ParticleEmitter_Destroy(int32_t system, int32_t emitter) {
    CParticleEmitter* record = ExistingEmitter(system, emitter);
    if (!record) return;
    record->exists = false;
    record->dying = true;
    --s_existingEmitters;
}

void ParticleSystem_RemoveEmitters(CParticleSystem& system) {
    // Destroyed emitters were already taken off the total by ParticleEmitter_Destroy, so just the
    // existing ones are subtracted.
    for (const auto& emitter : system.emitters) s_existingEmitters -= emitter->exists ? 1 : 0;
    system.emitters.clear();
    // The particles lived in the emitters' lists and went with them, so the system's count has to
    // return to zero.
    system.particleCount = 0;
}

void ParticleEmitter_DestroyAll(int32_t system) {
    if (CParticleSystem* record = ParticleSystem_Get(system)) ParticleSystem_RemoveEmitters(*record);
}

bool ParticleEmitter_Exists(int32_t system, int32_t emitter) { return ExistingEmitter(system, emitter) != nullptr; }

void ParticleEmitter_Clear(int32_t system, int32_t emitter) {
    if (CParticleEmitter* record = ExistingEmitter(system, emitter)) record->ResetSettings();
}

void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                               int32_t shape, int32_t distribution) {
    CParticleEmitter* record = ExistingEmitter(system, emitter);
    if (!record) return;
    record->xmin = xmin, record->xmax = xmax, record->ymin = ymin, record->ymax = ymax;
    record->shape = shape;
    record->distribution = distribution;
}

void ParticleEmitter_SetStream(int32_t system, int32_t emitter, int32_t type, int32_t number) {
    if (!ParticleSystem_Exists(system)) {
        g_DebugConsole->Output("part_emitter_stream :: particle system does not exist!\n");
        return;
    }
    CParticleEmitter* record = EmitterOf(system, emitter);
    if (!record) {
        g_DebugConsole->Output("part_emitter_stream :: specified emitter does not exist\n");
        return;
    }
    record->streamType = type;
    record->number = number;
}

void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t number) {
    CParticleEmitter* record = ExistingEmitter(system, emitter);
    if (!record) return;
    // A negative number stands for a chance: one particle when the draw gives 0, otherwise none.
    if (number < 0) number = Random_IntBelow(number) == 0 ? 1 : 0;
    // The loop uses the count returned here, which can differ from the one asked for.
    number = ParticleSystem_TakeRoom(system, number);
    ParticleList& particles = record->particles;
    for (int32_t i = 0; i < number; ++i) {
        float u = 0, v = 0;
        DrawPoint(*record, &u, &v);
        const float x = record->xmin + (record->xmax - record->xmin) * u;
        // A line uses u for both axes, so its points lie on the diagonal from (xmin, ymin) to
        // (xmax, ymax).
        const float y = record->ymin + (record->ymax - record->ymin) * (record->shape == PARTICLE_REGION_LINE ? u : v);
        Particle_Init(&particles.emplace_back(), x, y, type);
    }
}

int32_t ParticleCounts_Emitters() { return s_existingEmitters; }
