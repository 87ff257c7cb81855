#pragma once

#include "functions/Random.h"
#include "simulation/particles/ParticleSystem.h"
#include "simulation/particles/ParticleSystemRecord.h"
#include "simulation/particles/ParticleType.h"

#include <gtest/gtest.h>

// Empty particle tables and a seeded generator for each test; a system on no layer when asked.
class ParticleWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ParticleSystem_Init();
        Random_SetSeed(1234);
    }
    void TearDown() override { ParticleSystem_Init(); }

    // A system that no room holds: updates and spawns need nothing else.
    static int32_t LooseSystem() { return ParticleSystem_Alloc(-1, true, nullptr); }

    static const ParticleList& Particles(int32_t system, int32_t emitter = 0) {
        return ParticleSystem_GetEmitter(system, emitter)->particles;
    }
    // One particle of the type in the system's first emitter, at (0, 0).
    static const CParticle& One(int32_t system, int32_t type) {
        ParticleSystem_CreateParticles(system, 0, 0, type, 1);
        return Particles(system).back();
    }
};
