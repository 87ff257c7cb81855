// Particle types and single particles: defaults, the life, motion and looks passes, and spawning,
// on systems that no room holds, with the generator seeded.
#include "ParticleWorld.h"

#include "runtime/ReportCapture.h"
#include "simulation/particles/ParticleList.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using ParticleTypeTest = ParticleWorld;

TEST_F(ParticleTypeTest, ANewTypeMakesStillWhitePixelsOfSizeOneThatLiveAHundredSteps) {
    const int32_t type = ParticleType_Create();
    const CParticleType& t = *ParticleType_Get(type);
    EXPECT_EQ(t.sprite, -1);
    EXPECT_EQ(t.shape, 0);
    EXPECT_EQ(t.gravityAmount, 0);
    EXPECT_EQ(t.gravityDirection, 270);
    const int32_t system = LooseSystem();
    const CParticle p = One(system, type);
    EXPECT_TRUE(p.alive);
    EXPECT_EQ(p.colour, 0xFFFFFF);
    EXPECT_EQ(p.size, 1);
    EXPECT_EQ(p.alpha, 1);
    EXPECT_EQ(p.speed, 0);
    EXPECT_EQ(p.life, 100);
    EXPECT_GE(p.seed, 0);
    EXPECT_LT(p.seed, 100000);
    for (int step = 0; step < 99; ++step) ParticleSystem_Update(system);
    ASSERT_EQ(Particles(system).size(), 1u);
    EXPECT_EQ(Particles(system)[0].x, 0);
    EXPECT_EQ(Particles(system)[0].y, 0);
    ParticleSystem_Update(system);
    EXPECT_TRUE(Particles(system).empty()) << "removed in the life pass at age 100";
}

// Fixed indices: the game's catalogue of particle types names them by these numbers, and a
// destroyed type's slot is the next one made.
TEST_F(ParticleTypeTest, TypesTakeTheLowestEmptySlot) {
    for (int32_t i = 0; i < 28; ++i) EXPECT_EQ(ParticleType_Create(), i);
    ParticleType_Destroy(5);
    ParticleType_Destroy(3);
    EXPECT_FALSE(ParticleType_Exists(3));
    int32_t highest = 0, slots = 0;
    EXPECT_EQ(ParticleCounts_Types(&highest, &slots), 26) << "the resource counts";
    EXPECT_EQ(highest, 27);
    EXPECT_EQ(slots, 28);
    EXPECT_EQ(ParticleType_Create(), 3);
    EXPECT_EQ(ParticleType_Create(), 5);
    EXPECT_EQ(ParticleType_Create(), 28);
    // Setters on missing types do nothing.
    ParticleType_SetLife(99, 1, 1);
    ParticleType_SetLife(-1, 1, 1);
    EXPECT_EQ(ParticleType_Slots(), 29);
}

// Alpha goes from the start to the middle over the first half of the life and on to the end over
// the second: for 1, 0.5, 0 and life 10 that is 0.1 less each step.
TEST_F(ParticleTypeTest, AlphaTwoFadesThroughItsMiddle) {
    const int32_t type = ParticleType_Create();
    ParticleType_SetAlpha2(type, 1, 0);
    EXPECT_FLOAT_EQ(ParticleType_Get(type)->alphaMiddle, 0.5f);
    ParticleType_SetLife(type, 10, 10);
    const int32_t system = LooseSystem();
    One(system, type);
    ParticleSystem_Update(system);
    EXPECT_FLOAT_EQ(Particles(system)[0].alpha, 0.9f);
    ParticleSystem_Update(system);
    EXPECT_FLOAT_EQ(Particles(system)[0].alpha, 0.8f);
    for (int step = 2; step < 9; ++step) ParticleSystem_Update(system);
    // Age 9 is the last step it lives; the formula gives 0 at age 10, when it is removed.
    EXPECT_NEAR(Particles(system)[0].alpha, 0.1f, 1e-6);
    CParticle at10 = Particles(system)[0];
    at10.age = 10;
    ParticleList list{at10};
    ParticleList_StepLooks(list);
    EXPECT_FLOAT_EQ(list[0].alpha, 0.0f);
}

TEST_F(ParticleTypeTest, LifeRanges) {
    struct Case {
        const char* name;
        int32_t min, max;
        int32_t lifeAtBirth;  // -1: anything in the range
        int32_t stepsLived;   // updates after which it is gone
    };
    const Case cases[] = {
        {"maximum below minimum gives the minimum", 30, 10, 30, 30},
        {"life 0 dies at the first update", 0, 0, 0, 1},
        {"a range draws inside it", 5, 8, -1, -1},
    };
    const int32_t system = LooseSystem();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem_ClearParticles(system);
        const int32_t type = ParticleType_Create();
        ParticleType_SetLife(type, c.min, c.max);
        const CParticle p = One(system, type);
        if (c.lifeAtBirth >= 0) {
            EXPECT_EQ(p.life, c.lifeAtBirth);
        } else {
            EXPECT_GE(p.life, c.min);
            EXPECT_LT(p.life, c.max);
        }
        if (c.stepsLived < 0) continue;
        for (int step = 1; step < c.stepsLived; ++step) ParticleSystem_Update(system);
        EXPECT_EQ(ParticleSystem_CountParticles(system), 1);
        ParticleSystem_Update(system);
        EXPECT_EQ(ParticleSystem_CountParticles(system), 0);
    }
}

TEST_F(ParticleTypeTest, GravityBendsTheDirection) {
    const int32_t type = ParticleType_Create();
    ParticleType_SetSpeed(type, 2, 2, 0, 0);
    ParticleType_SetDirection(type, 0, 0, 0, 0);
    ParticleType_SetGravity(type, 1, 270);
    const int32_t system = LooseSystem();
    One(system, type);
    ParticleSystem_Update(system);
    const CParticle& p = Particles(system)[0];
    EXPECT_NEAR(p.direction, 333.43f, 0.01f);
    EXPECT_NEAR(p.speed, 2.236f, 0.001f);
    EXPECT_GT(p.x, 1.9f) << "moves right";
    EXPECT_GT(p.y, 0.9f) << "and down the screen";
}

TEST_F(ParticleTypeTest, StraightAndCancelledVelocities) {
    struct Case {
        const char* name;
        float speed, direction, gravity, gravityDirection;
        float direction1, speed1, speed2;
    };
    const Case cases[] = {
        {"falling straight down", 0, 0, 1, 270, 270, 1, 2},
        {"rising straight up", 0, 0, 1, 90, 90, 1, 2},
        {"speed and gravity cancel exactly: the direction stays", 1, 0, -1, 0, 0, 0, 1},
        {"speed 1 with increment -2 stops", 1, 45, 0, 270, 45, 0, 0},
    };
    const int32_t system = LooseSystem();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem_ClearParticles(system);
        const int32_t type = ParticleType_Create();
        const float increment = c.gravity == 0 ? -2.0f : 0.0f;
        ParticleType_SetSpeed(type, c.speed, c.speed, increment, 0);
        ParticleType_SetDirection(type, c.direction, c.direction, 0, 0);
        ParticleType_SetGravity(type, c.gravity, c.gravityDirection);
        One(system, type);
        ParticleSystem_Update(system);
        EXPECT_NEAR(Particles(system)[0].direction, c.direction1, 1e-3);
        EXPECT_NEAR(Particles(system)[0].speed, c.speed1, 1e-3);
        ParticleSystem_Update(system);
        EXPECT_NEAR(Particles(system)[0].speed, c.speed2, 1e-3);
    }
}

TEST_F(ParticleTypeTest, ANegativeStepNumberSpawnsOnceInThatManySteps) {
    // A child lives through the step that makes it (it is aged in the same pass) and dies in the
    // next: after each step the children alive are the ones made in it.
    const int32_t child = ParticleType_Create();
    ParticleType_SetLife(child, 2, 2);
    const int32_t parent = ParticleType_Create();
    ParticleType_SetLife(parent, 100000, 100000);
    ParticleType_SetStep(parent, -4, child);
    const int32_t system = LooseSystem();
    One(system, parent);
    int32_t spawned = 0;
    for (int step = 0; step < 4000; ++step) {
        ParticleSystem_Update(system);
        spawned += ParticleSystem_CountParticles(system) - 1;
    }
    // About 1,000 (binomial, sigma about 27).
    EXPECT_GT(spawned, 880);
    EXPECT_LT(spawned, 1120);
}

TEST_F(ParticleTypeTest, AStepTypeEqualToItsOwnTypeIsReportedAndSpawnsNothing) {
    const int32_t type = ParticleType_Create();
    ParticleType_SetStep(type, 2, type);
    const int32_t system = LooseSystem();
    ReportCapture capture;
    One(system, type);
    ParticleSystem_Update(system);
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_CountParticles(system), 1);
    int reports = 0;
    for (const std::string& line : capture.Lines())
        reports += line.find("a particle cannot spawn another of the same type") != std::string::npos;
    EXPECT_EQ(reports, 2) << "once per particle and step";
}

TEST_F(ParticleTypeTest, DeathNumbers) {
    const int32_t child = ParticleType_Create();
    ParticleType_SetLife(child, 1000, 1000);
    struct Case {
        const char* name;
        int32_t number;
        int32_t parents;
        int32_t low, high;  // children made when the parents die
    };
    const Case cases[] = {
        {"a positive number makes that many each", 3, 10, 30, 30},
        {"zero makes none", 0, 10, 0, 0},
        {"a negative number gives a one-in-n chance", -4, 4000, 880, 1120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t system = LooseSystem();
        const int32_t parent = ParticleType_Create();
        ParticleType_SetLife(parent, 1, 1);
        ParticleType_SetDeath(parent, c.number, child);
        ParticleSystem_CreateParticles(system, 5, 6, parent, c.parents);
        ParticleSystem_Update(system);
        const int32_t children = ParticleSystem_CountParticles(system);
        EXPECT_GE(children, c.low);
        EXPECT_LE(children, c.high);
        if (children > 0) {
            EXPECT_EQ(Particles(system)[0].type, child);
            EXPECT_EQ(Particles(system)[0].x, 5) << "born where the parent died";
        }
        ParticleSystem_Destroy(system);
    }
}

// A death type may be the particle's own type, but particles that make more of their own kind
// multiply every generation: a system stops taking particles at its limit, and says so once.
TEST_F(ParticleTypeTest, ParticlesThatMultiplyStopAtTheSystemsLimit) {
    constexpr int32_t kMost = 1 << 18;
    struct Case {
        const char* name;
        int32_t life;
        int32_t deathNumber;
        bool deathOfTheOther;  // two types, each dying into the other
        int32_t stream;  // particles an emitter makes each step
        int steps;
    };
    const Case cases[] = {
        // Twice as many each generation: at the limit in the 19th step, past it in the 20th without one.
        {"its own type, two at each death", 2, 2, false, 0, 20},
        {"two types making each other", 2, 2, true, 0, 20},
        // The particles made die in the pass that makes them, which would go on until memory ran out.
        {"its own type, one at each death of a one-step life", 1, 1, false, 0, 1},
        {"a stream of two billion a step", 1000, 0, false, 0x7fffffff, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t type = ParticleType_Create();
        const int32_t other = c.deathOfTheOther ? ParticleType_Create() : type;
        for (const int32_t t : {type, other}) {
            ParticleType_SetLife(t, c.life, c.life);
            ParticleType_SetDeath(t, c.deathNumber, t == type ? other : type);
        }
        const int32_t system = LooseSystem();
        ReportCapture capture;
        if (c.stream > 0) {
            ParticleEmitter_SetStream(system, ParticleEmitter_Create(system), type, c.stream);
        } else {
            One(system, type);
        }
        int32_t most = 0;
        for (int step = 0; step < c.steps; ++step) {
            ParticleSystem_Update(system);
            most = std::max(most, ParticleSystem_CountParticles(system));
        }
        EXPECT_LE(most, kMost);
        int reports = 0;
        for (const std::string& line : capture.Lines()) {
            reports += line == "Particle system " + std::to_string(system) +
                                   " holds 262144 particles, the most it may: no more are made in it\n";
        }
        EXPECT_EQ(reports, 1) << "once, however often it refuses";
        ParticleSystem_Destroy(system);
    }

    // One at each death of its own type renews the particle for ever, as before.
    const int32_t type = ParticleType_Create();
    ParticleType_SetLife(type, 3, 3);
    ParticleType_SetDeath(type, 1, type);
    const int32_t system = LooseSystem();
    One(system, type);
    for (int step = 0; step < 10; ++step) ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_CountParticles(system), 1);
}

TEST_F(ParticleTypeTest, ColourModes) {
    const int32_t system = LooseSystem();
    const int32_t red = 0x0000FF, blue = 0xFF0000, green = 0x00FF00;
    // Two colours: red at birth, mixed evenly at half life (age 5 of 10).
    const int32_t two = ParticleType_Create();
    ParticleType_SetColour2(two, red, blue);
    ParticleType_SetLife(two, 10, 10);
    EXPECT_EQ(One(system, two).colour, red);
    for (int step = 0; step < 5; ++step) ParticleSystem_Update(system);
    EXPECT_EQ(Particles(system)[0].colour, 0x800080);
    // Three colours: the middle one at half life.
    ParticleSystem_ClearParticles(system);
    const int32_t three = ParticleType_Create();
    ParticleType_SetColour3(three, red, green, blue);
    ParticleType_SetLife(three, 10, 10);
    EXPECT_EQ(One(system, three).colour, red);
    for (int step = 0; step < 5; ++step) ParticleSystem_Update(system);
    EXPECT_EQ(Particles(system)[0].colour, green);
    // Ranges drawn at birth and kept.
    const int32_t rgb = ParticleType_Create();
    ParticleType_SetColourRGB(rgb, 10, 20, 300, 400, -5, -1);
    const int32_t c = One(system, rgb).colour;
    EXPECT_GE(c & 0xFF, 10);
    EXPECT_LT(c & 0xFF, 20);
    EXPECT_EQ((c >> 8) & 0xFF, 255) << "clamped to a byte";
    EXPECT_EQ((c >> 16) & 0xFF, 0);
    const int32_t mix = ParticleType_Create();
    ParticleType_SetColourMix(mix, 0, 0xFFFFFF);
    const int32_t m = One(system, mix).colour;
    EXPECT_EQ(m & 0xFF, (m >> 8) & 0xFF) << "one amount for every channel";
}

TEST_F(ParticleTypeTest, ParticlesOfADestroyedTypeAgeAndDieButDoNothingElse) {
    const int32_t type = ParticleType_Create();
    ParticleType_SetSpeed(type, 3, 3, 0, 0);
    ParticleType_SetLife(type, 3, 3);
    const int32_t system = LooseSystem();
    One(system, type);
    ParticleType_Destroy(type);
    ParticleSystem_Update(system);
    EXPECT_EQ(Particles(system)[0].x, 0) << "not moved";
    EXPECT_EQ(Particles(system)[0].age, 1);
    ParticleSystem_Update(system);
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_CountParticles(system), 0);
}

}  // namespace
