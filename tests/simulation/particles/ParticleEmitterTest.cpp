// Emitters of a system: creation by particle creation, dying emitters and slot reuse, streams,
// regions, and particles sent to a destroyed first emitter.
#include "ParticleWorld.h"

#include "runtime/ReportCapture.h"

#include <cmath>

namespace {

using ParticleEmitterTest = ParticleWorld;

// Exercises emitters on systems that no room holds, going from creation through bursts or streams
// to destruction. An emitter is named by its slot number within its system. Destroying one makes
// it stop existing and counting at once, but a slot with particles left stays in a dying state
// until an update finds it empty, and only then can it be handed out again. The tests therefore
// drive time by calling ParticleSystem_Update themselves and read the result from the counts, the
// particle lists and the dying flag.
TEST_F(ParticleEmitterTest, CreatingParticlesOnASystemWithNoEmitterMakesEmitterZero) {
    const int32_t system = LooseSystem();
    const int32_t type = ParticleType_Create();
    EXPECT_FALSE(ParticleEmitter_Exists(system, 0));
    ParticleSystem_CreateParticles(system, 1, 2, type, 3);
    EXPECT_TRUE(ParticleEmitter_Exists(system, 0));
    EXPECT_EQ(ParticleCounts_Emitters(), 1);
    EXPECT_EQ(ParticleSystem_CountParticles(system), 3);
    // These two are added behind the three plain ones: index 4 is the last coloured particle, and
    // index 2 the last plain one, which must keep the default white.
    ParticleSystem_CreateParticlesColour(system, 1, 2, type, 0x123456, 2);
    EXPECT_EQ(Particles(system)[4].colour, 0x123456);
    EXPECT_EQ(Particles(system)[2].colour, 0xFFFFFF);
}

TEST_F(ParticleEmitterTest, MissingSystemsAndTypesArePrintedAndMakeNothing) {
    const int32_t system = LooseSystem();
    ReportCapture capture;
    ParticleSystem_CreateParticles(system, 0, 0, 7, 1);
    // The type is created within the call, so the system is the one thing missing and its message
    // is the one expected.
    ParticleSystem_CreateParticles(9, 0, 0, ParticleType_Create(), 1);
    ParticleEmitter_SetStream(9, 0, 0, 1);
    ParticleEmitter_SetStream(system, 4, 0, 1);
    EXPECT_EQ(ParticleSystem_CountParticles(system), 0);
    // The whole list is compared, so the order of the calls above matters and an extra report
    // fails the test as much as a missing one.
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{
                                   "part_particles_create :: particle type does not exist!\n",
                                   "part_particles_create :: particle system does not exist!\n",
                                   "part_emitter_stream :: particle system does not exist!\n",
                                   "part_emitter_stream :: specified emitter does not exist\n",
                               }));
}

// With a life of 3 the burst is at age 1 and 2 after the first two updates, and the slot is still
// dying. The third update brings the age to 3, removes both particles and frees the slot.
TEST_F(ParticleEmitterTest, ADestroyedEmitterKeepsItsParticlesUntilTheyDieAndOnlyThenFreesItsSlot) {
    const int32_t system = LooseSystem();
    const int32_t type = ParticleType_Create();
    ParticleType_SetLife(type, 3, 3);
    ParticleType_SetSpeed(type, 1, 1, 0, 0);
    const int32_t emitter = ParticleEmitter_Create(system);
    ParticleEmitter_Burst(system, emitter, type, 2);
    ParticleEmitter_Destroy(system, emitter);
    EXPECT_FALSE(ParticleEmitter_Exists(system, emitter));
    EXPECT_EQ(ParticleCounts_Emitters(), 0);
    EXPECT_EQ(ParticleEmitter_Create(system), 1) << "a dying slot is not reused";
    // Emitter 1 is destroyed too, so no live emitter is left while slot 0 keeps its particles
    // moving.
    ParticleEmitter_Destroy(system, 1);
    ParticleSystem_Update(system);
    EXPECT_EQ(Particles(system)[0].x, 1) << "still moved";
    ParticleSystem_Update(system);
    EXPECT_TRUE(ParticleSystem_GetEmitter(system, emitter)->dying);
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_CountParticles(system), 0);
    EXPECT_FALSE(ParticleSystem_GetEmitter(system, emitter)->dying);
    EXPECT_EQ(ParticleEmitter_Create(system), 0) << "free once its last particle died";
}

// Particles sent to a first emitter that was destroyed and has stopped dying would be drawn for
// ever and never updated: the emitter dies again, so they age, die and are freed.
TEST_F(ParticleEmitterTest, ParticlesSentToAFreedFirstEmitterStillAgeAndDie) {
    const int32_t system = LooseSystem();
    const int32_t type = ParticleType_Create();
    ParticleType_SetLife(type, 2, 2);
    ParticleEmitter_Create(system);
    // This second emitter stays alive, so the system still has one when particles are sent to the
    // freed slot 0.
    ParticleEmitter_Create(system);
    ParticleEmitter_Destroy(system, 0);
    // Emitter 0 has no particles, so a single update is enough to end its dying. The assertion
    // after it makes sure the particles below really arrive at a slot that has stopped dying.
    ParticleSystem_Update(system);
    ASSERT_FALSE(ParticleSystem_GetEmitter(system, 0)->dying);
    ParticleSystem_CreateParticles(system, 0, 0, type, 4);
    ParticleSystem_Update(system);
    EXPECT_EQ(Particles(system)[0].age, 1);
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_CountParticles(system), 0);
    EXPECT_FALSE(ParticleSystem_GetEmitter(system, 0)->dying);
    EXPECT_EQ(ParticleEmitter_Create(system), 0);
}

TEST_F(ParticleEmitterTest, StreamsEmitEveryStepOrWithAOneInNChance) {
    const int32_t type = ParticleType_Create();
    // The life is far longer than the 3,000 steps, so no particle dies and the final count equals
    // the number emitted.
    ParticleType_SetLife(type, 100000, 100000);
    struct Case {
        const char* name;
        int32_t number;
        int32_t mode;
        int32_t low, high;  // particles after 3,000 steps
    };
    // Two a step gives exactly 2 x 3,000 = 6,000. A number of -3 gives a one-in-three chance each
    // step, so about 1,000 with a standard deviation near 26, and the bounds lie almost four
    // deviations away on each side.
    const Case cases[] = {
        {"two a step", 2, -1, 6000, 6000},
        {"one in three steps", -3, -1, 900, 1100},
        {"a burst emitter does not stream", 5, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t system = LooseSystem();
        const int32_t emitter = ParticleEmitter_Create(system);
        ParticleEmitter_SetStream(system, emitter, type, c.number);
        // The mode is written after SetStream, so the case's own value is the one in force during
        // the updates. With mode 1 the number 5 must have no effect, where streaming would have
        // made 15,000.
        const_cast<CParticleEmitter*>(ParticleSystem_GetEmitter(system, emitter))->mode = c.mode;
        for (int step = 0; step < 3000; ++step) ParticleSystem_Update(system);
        EXPECT_GE(ParticleSystem_CountParticles(system), c.low);
        EXPECT_LE(ParticleSystem_CountParticles(system), c.high);
        ParticleSystem_Destroy(system);
    }
}

TEST_F(ParticleEmitterTest, RegionsKeepEveryParticleInsideTheirShape) {
    const int32_t type = ParticleType_Create();
    struct Case {
        const char* name;
        float xmin, xmax, ymin, ymax;
        int32_t shape;
        // A plain function pointer is enough because the lambdas below capture nothing; each has
        // its region's bounds written into it.
        bool (*inside)(float x, float y);
    };
    // The first two shapes have their centre at (50, 50) and reach 50 from it, so the ellipse is a
    // circle with a squared radius of 2,500. The line runs from (0, 0) to (100, 50), hence y = x /
    // 2. The small excesses and the 1e-3 allow for float rounding.
    const Case cases[] = {
        {"ellipse", 0, 100, 0, 100, PARTICLE_REGION_ELLIPSE,
         [](float x, float y) { return (x - 50) * (x - 50) + (y - 50) * (y - 50) <= 2500.01f; }},
        {"diamond", 0, 100, 0, 100, PARTICLE_REGION_DIAMOND,
         [](float x, float y) { return std::fabs(x - 50) + std::fabs(y - 50) <= 50.001f; }},
        {"line", 0, 100, 0, 50, PARTICLE_REGION_LINE, [](float x, float y) { return std::fabs(y - x / 2) < 1e-3f; }},
        {"rectangle", 10, 20, 30, 40, PARTICLE_REGION_RECTANGLE,
         [](float x, float y) { return x >= 10 && x <= 20 && y >= 30 && y <= 40; }},
    };
    for (int32_t distribution : {0, 1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " distribution " + std::to_string(distribution));
            const int32_t system = LooseSystem();
            const int32_t emitter = ParticleEmitter_Create(system);
            ParticleEmitter_SetRegion(system, emitter, c.xmin, c.xmax, c.ymin, c.ymax, c.shape, distribution);
            ParticleEmitter_Burst(system, emitter, type, 2000);
            // Without this check an emitter that made nothing would pass, since no particle would
            // be outside.
            ASSERT_EQ(ParticleSystem_CountParticles(system), 2000);
            // Counting gives one failure for a case instead of up to 2,000.
            int outside = 0;
            for (const CParticle& p : Particles(system, emitter)) outside += !c.inside(p.x, p.y);
            EXPECT_EQ(outside, 0);
            ParticleSystem_Destroy(system);
        }
    }
}

TEST_F(ParticleEmitterTest, DistributionsStayWithinTheirRange) {
    for (int32_t distribution : {0, 1, 2}) {
        double sum = 0;
        for (int i = 0; i < 4000; ++i) {
            const float value = Particle_RandomByDistribution(10, 20, distribution);
            ASSERT_GE(value, 10);
            ASSERT_LE(value, 20);
            sum += value;
        }
        // For an even spread over 10 to 20 the mean of 4,000 draws strays by about 0.05, so 0.5
        // leaves a wide margin while a lopsided distribution would still show.
        EXPECT_NEAR(sum / 4000, 15, 0.5) << "every distribution is symmetric about the middle";
    }
    // A range of no width gives its one value back.
    EXPECT_EQ(Particle_RandomByDistribution(5, 5, 1), 5);
}

TEST_F(ParticleEmitterTest, DestroyAllRemovesEveryEmitterWithItsParticles) {
    const int32_t system = LooseSystem();
    const int32_t type = ParticleType_Create();
    for (int i = 0; i < 3; ++i) ParticleEmitter_Burst(system, ParticleEmitter_Create(system), type, 4);
    // Its four particles are still in the system, so DestroyAll meets a dying emitter besides the
    // two live ones and must clear all three without waiting for an update.
    ParticleEmitter_Destroy(system, 1);
    EXPECT_EQ(ParticleCounts_Emitters(), 2);
    ParticleEmitter_DestroyAll(system);
    EXPECT_EQ(ParticleCounts_Emitters(), 0);
    EXPECT_EQ(ParticleSystem_CountParticles(system), 0);
    EXPECT_EQ(ParticleEmitter_Create(system), 0);
}

}  // namespace
