// Particles and particle groups of a room's physics world: group building and the group table,
// readings, particle data, drawing selection, and the solver at 0.1 metres per pixel under
// gravity (0, 10): piling on a fixture, deletion, joining, rigid groups and teardown.
#include "PhysicsParticleFixture.h"

#include "data/buffers/IBuffer.h"
#include "runtime/ReportCapture.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/Conversions.h"
#include "simulation/physics/PhysicsObject.h"
#include "simulation/physics/PhysicsWorld.h"
#include "support/BatchCapture.h"
#include "layers/OpenDisplay.h"
#include "simulation/particles/ParticleSprites.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

TEST_F(PhysicsParticleTest, TwoGroupsFromOneBeginAndOneBoxShareParametersAndShape) {
    world_->BeginParticleGroup(8, 0, 100, 50, 0, 30, -20, 0, 0x3060C0, 0.5f, 1, 7);
    world_->SetParticleGroupBox(20, 12);
    const int32_t first = world_->EndParticleGroup(), second = world_->EndParticleGroup();
    ASSERT_EQ(first, 0);
    ASSERT_EQ(second, 1);
    const PhysicsParticleGroup* a = world_->GetParticleGroup(first);
    const PhysicsParticleGroup* b = world_->GetParticleGroup(second);
    // 40 x 24 pixels filled on a grid of 8: 5 x 3 particles.
    ASSERT_EQ(a->Count(), 15);
    ASSERT_EQ(b->Count(), 15);
    const CPhysicsParticleSystem& particles = world_->Particles();
    for (int32_t k = 0; k < a->Count(); k++) {
        const int32_t i = a->first + k, j = b->first + k;
        EXPECT_EQ(At(i).x, At(j).x) << k;
        EXPECT_EQ(At(i).y, At(j).y) << k;
        EXPECT_EQ(particles.Flags()[i], 8u);
        EXPECT_EQ(particles.Flags()[j], 8u);
        EXPECT_EQ(particles.Categories()[j], 7);
        const PhysicsParticleColour colour = particles.Colours()[j];
        EXPECT_EQ((std::vector<int>{colour.r, colour.g, colour.b, colour.a}), (std::vector<int>{0xC0, 0x60, 0x30, 127}));
        EXPECT_NEAR(particles.Velocities()[j].x / kScale, 30, 1e-4f);
        EXPECT_NEAR(particles.Velocities()[j].y / kScale, -20, 1e-4f);
    }
    for (int32_t slot : {first, second}) {
        EXPECT_FLOAT_EQ(Reading(slot, PhysicsGroupReading::X), 100);
        EXPECT_FLOAT_EQ(Reading(slot, PhysicsGroupReading::Y), 50);
        EXPECT_NEAR(Reading(slot, PhysicsGroupReading::CentreX), 100, 1e-3f);
        EXPECT_NEAR(Reading(slot, PhysicsGroupReading::CentreY), 50, 1e-3f);
        // Density 1 times the diameter (0.8 m) squared, per particle.
        EXPECT_NEAR(Reading(slot, PhysicsGroupReading::Mass), 15 * 0.64f, 1e-4f);
    }
}

TEST_F(PhysicsParticleTest, TheGroupTableGrowsByHalfAndReusesEmptiedSlots) {
    // n slots grow to (3n + 3) / 2.
    for (auto [from, to] : {std::pair{0, 1}, {1, 3}, {2, 4}, {3, 6}, {6, 10}})
        EXPECT_EQ(Physics_GrownGroupSlots(from), to) << from;
    // From an empty table: 1, 3, 6, 10 slots as groups are made.
    const int32_t sizes[] = {1, 3, 3, 6, 6, 6, 10};
    for (int32_t i = 0; i < 7; i++) {
        EXPECT_EQ(BoxGroup(100, 100, 8), i);
        EXPECT_EQ(world_->ParticleGroupSlotCount(), sizes[i]) << i;
    }
    world_->DeleteParticleGroup(2);
    world_->DeleteParticleGroup(4);
    EXPECT_EQ(world_->GetParticleGroup(2), nullptr);
    EXPECT_EQ(Reading(2, PhysicsGroupReading::Count), 0);
    EXPECT_EQ(BoxGroup(100, 100, 8), 2);
    EXPECT_EQ(BoxGroup(100, 100, 8), 4);
    EXPECT_EQ(BoxGroup(100, 100, 8), 7);
    EXPECT_EQ(world_->ParticleGroupSlotCount(), 10);
}

TEST_F(PhysicsParticleTest, AGroupReadsTheAngleWithTheEngineSign) {
    world_->BeginParticleGroup(0, 0, 200, 200, 30, 0, 0, 0, 0, 1, 1, 0);
    world_->SetParticleGroupBox(16, 16);
    const int32_t slot = world_->EndParticleGroup();
    EXPECT_NEAR(Reading(slot, PhysicsGroupReading::Angle), -30, 1e-4f);
    // The grid is turned with the group: turned back about the group's position, the particles
    // sit at the centres of the 4 x 4 cells of the 32-pixel box.
    const PhysicsParticleGroup* group = world_->GetParticleGroup(slot);
    ASSERT_EQ(group->Count(), 16);
    const b2Rot back(Physics_Radians(30));
    for (int32_t i = group->first; i < group->last; i++) {
        const b2Vec2 local = b2Mul(back, At(i) - b2Vec2(200, 200));
        const int32_t k = i - group->first;
        EXPECT_NEAR(local.x, -12 + 8 * (k % 4), 1e-3f) << k;
        EXPECT_NEAR(local.y, -12 + 8 * (k / 4), 1e-3f) << k;
    }
    // A group that is not rigid keeps the angle it was made with as it falls.
    Frames(5);
    EXPECT_NEAR(Reading(slot, PhysicsGroupReading::Angle), -30, 1e-4f);
}

// Invalid slots and shapes: readings of 0, ends of -1 with a report, joins of one slot with
// itself and of empty slots that change nothing.
TEST_F(PhysicsParticleTest, InvalidSlotsAndShapesChangeNothing) {
    ReportCapture capture;
    EXPECT_EQ(world_->EndParticleGroup(), -1) << "no shape yet";
    world_->SetParticleGroupPolygon();
    world_->AddParticleGroupPoint(0, 0);
    world_->AddParticleGroupPoint(100, 0);
    EXPECT_EQ(world_->EndParticleGroup(), -1) << "two points";
    world_->AddParticleGroupPoint(200, 0);
    EXPECT_EQ(world_->EndParticleGroup(), -1) << "no area";
    EXPECT_EQ(world_->DeleteParticlesInPolygon({{0, 0}, {0.01f, 0}, {0, 0.01f}}), 0) << "points welded";
    EXPECT_EQ(world_->CreateParticle(0, NAN, 0, 0, 0, 0, 1, 0), -1) << "not a number";
    EXPECT_FALSE(world_->SetParticleRadius(0)) << "no radius";
    EXPECT_EQ(capture.Lines().size(), 6u);
    EXPECT_EQ(world_->GetParticleCount(), 0);
    const int32_t slot = BoxGroup(100, 100, 16);
    for (int32_t invalid : {-1, 1, 1000}) {
        EXPECT_EQ(Reading(invalid, PhysicsGroupReading::Mass), 0);
        EXPECT_EQ(world_->GetGroupFlags(invalid), 0u);
        world_->JoinParticleGroups(slot, invalid);
        world_->JoinParticleGroups(invalid, slot);
        world_->DeleteParticleGroup(invalid);
    }
    world_->JoinParticleGroups(slot, slot);
    EXPECT_EQ(Reading(slot, PhysicsGroupReading::Count), 16);
    EXPECT_NE(world_->GetParticleGroup(slot), nullptr);
    EXPECT_EQ(world_->GetParticleCount(), 16);
}

// At the maximum count a particle is refused and a group takes what fits; removals make room.
TEST_F(PhysicsParticleTest, TheMaximumCountBoundsParticlesAndGroups) {
    ReportCapture capture;
    EXPECT_FALSE(world_->SetParticleMaxCount(-1));
    EXPECT_EQ(capture.Lines().size(), 1u);
    ASSERT_TRUE(world_->SetParticleMaxCount(20));
    const int32_t first = BoxGroup(100, 100, 16), second = BoxGroup(200, 100, 16);
    EXPECT_EQ(Reading(first, PhysicsGroupReading::Count), 16);
    EXPECT_EQ(Reading(second, PhysicsGroupReading::Count), 4);
    EXPECT_EQ(world_->CreateParticle(0, 10, 10, 0, 0, 0, 1, 0), -1);
    world_->DeleteParticle(3);
    EXPECT_EQ(world_->CreateParticle(0, 10, 10, 0, 0, 0, 1, 0), -1) << "marked, not yet removed";
    Frames(1);
    EXPECT_EQ(world_->CreateParticle(0, 10, 10, 0, 0, 0, 1, 0), 19);
    EXPECT_EQ(world_->GetParticleMaxCount(), 20);
}

TEST_F(PhysicsParticleTest, APolygonTakesEightPointsAndABoxOfNoWidthOnePixel) {
    ASSERT_TRUE(world_->SetParticleRadius(0.5f));
    // A square of 40 pixels given by its corners and edge midpoints; a ninth point far off would
    // stretch it across the room.
    world_->BeginParticleGroup(0, 0, 100, 100, 0, 0, 0, 0, 0, 1, 1, 0);
    world_->SetParticleGroupPolygon();
    for (auto [x, y] : {std::pair{-20, -20}, {0, -20}, {20, -20}, {20, 0}, {20, 20}, {0, 20}, {-20, 20}, {-20, 0},
                        {400, 400}})
        world_->AddParticleGroupPoint(float(x), float(y));
    const int32_t polygon = world_->EndParticleGroup();
    EXPECT_EQ(Reading(polygon, PhysicsGroupReading::Count), 40 * 40);
    // Half width 0: 2 pixels wide, two columns of 1-pixel particles, 20 rows.
    world_->SetParticleGroupBox(0, 10);
    const int32_t box = world_->EndParticleGroup();
    const PhysicsParticleGroup* group = world_->GetParticleGroup(box);
    EXPECT_EQ(group->Count(), 2 * 20);
    for (int32_t i = group->first; i < group->last; i++) EXPECT_NEAR(std::fabs(At(i).x - 100), 0.5f, 1e-3f) << i;
}

TEST_F(PhysicsParticleTest, ParticleDataWritesTheFieldsAndLeavesThePosition) {
    world_->CreateParticle(0x21, 10, 20, 30, 40, 0x332211, 0.5f, 5);
    world_->CreateParticle(0, -1, -2, 0, 0, 0xFFFFFF, 1, -9);
    IBuffer buffer(64, buffer_grow, 1);
    buffer.position = 3;
    world_->GetParticleData(buffer, PHYSICS_PARTICLE_DATA_POSITION, 0, 2);
    EXPECT_EQ(buffer.position, 3);
    EXPECT_EQ(buffer.usedSize, 3 + 2 * 2 * 4);
    RValue value;
    Value_InitReal(&value, 0);
    auto peek = [&](int offset, int type) {
        buffer.Peek(offset, type, &value);
        return Value_GetRealInline(&value);
    };
    const float positions[] = {10, 20, -1, -2};
    for (int k = 0; k < 4; k++) EXPECT_NEAR(peek(3 + 4 * k, buffer_f32), positions[k], 1e-4) << k;

    // Every field, for the first particle: flags, position, velocity, colour, category.
    buffer.position = 0;
    world_->GetParticleData(buffer, 31, 0, 1);
    EXPECT_EQ(buffer.usedSize, 7 * 4) << "seven 4-byte values";
    EXPECT_EQ(peek(0, buffer_u32), 0x21);
    EXPECT_NEAR(peek(4, buffer_f32), 10, 1e-4);
    EXPECT_NEAR(peek(8, buffer_f32), 20, 1e-4);
    EXPECT_NEAR(peek(12, buffer_f32), 30, 1e-3);
    EXPECT_NEAR(peek(16, buffer_f32), 40, 1e-3);
    EXPECT_EQ(peek(20, buffer_u32), double(0x7F112233u));
    EXPECT_EQ(peek(24, buffer_s32), 5);
    buffer.position = 0;
    world_->GetParticleData(buffer, PHYSICS_PARTICLE_DATA_CATEGORY, 1, 2);
    EXPECT_EQ(peek(0, buffer_s32), -9);

    // Ranges outside the particles write nothing.
    const int32_t used = buffer.usedSize;
    for (auto [first, end] : {std::pair{-1, 1}, {2, 2}, {1, 0}, {0, 3}}) {
        world_->GetParticleData(buffer, 31, first, end);
        EXPECT_EQ(buffer.usedSize, used) << first << " " << end;
    }
}

TEST_F(PhysicsParticleTest, DrawingSelectsByFlagsAndCategory) {
    struct Particle {
        uint32_t flags;
        int32_t category;
    };
    const Particle particles[] = {{0, 1}, {0, 2}, {0x40, 1}, {0x80, 2}, {0xC0, 3}};
    for (const Particle& p : particles) world_->CreateParticle(p.flags, 50, 50, 0, 0, 0xFFFFFF, 1, p.category);
    struct Case {
        const char* what;
        uint32_t typeMask;
        int32_t category;
        int quads;
    };
    const Case cases[] = {
        {"flag word 0 whatever the mask", 0, 0, 2},
        {"a shared bit", 0x40, 0, 4},
        {"every bit", 0xFFFFFFFF, 0, 5},
        {"category 1", 0xFFFFFFFF, 1, 2},
        {"category 2 with its bit", 0x80, 2, 2},
        {"a category nobody has", 0xFFFFFFFF, 9, 0},
    };
    OpenDisplay display;
    ParticleSprites sprites;
    const int32_t sprite = sprites.TwoFrameSprite();
    for (const Case& c : cases) {
        int32_t vertices = 0;
        {
            BatchCapture capture;
            world_->DrawParticles(c.typeMask, c.category, sprite, 0);
            for (const CapturedBatch& batch : capture.Take()) vertices += batch.count;
        }
        EXPECT_EQ(vertices, 6 * c.quads) << c.what;
    }
}

// The fixture of the pour: a floor 200 pixels wide whose top is at y = 300.
class PhysicsParticlePourTest : public PhysicsParticleTest {
protected:
    void SetUp() override {
        PhysicsParticleTest::SetUp();
        floor_ = StaticBox(200, 320, 1000, 20);
    }
    b2Fixture* floor_ = nullptr;
};

// Three rows of powder fall 2 metres; two seconds later the layer rests a radius over the floor,
// spreading no more than a little.
TEST_F(PhysicsParticlePourTest, APouredBoxComesToRestOnAStaticBox) {
    world_->BeginParticleGroup(PHYSICS_PARTICLE_POWDER, 0, 200, 268, 0, 0, 0, 0, 0xFFFFFF, 1, 1, 0);
    world_->SetParticleGroupBox(40, 12);
    const int32_t slot = world_->EndParticleGroup();
    ASSERT_EQ(Reading(slot, PhysicsGroupReading::Count), 30);
    Frames(120);
    ASSERT_EQ(world_->GetParticleCount(), 30);
    for (int32_t i = 0; i < world_->GetParticleCount(); i++) {
        EXPECT_FALSE(floor_->TestPoint(world_->Particles().Positions()[i])) << i;
        // A radius off the floor's top, or resting on other particles above it.
        EXPECT_LE(At(i).y, 300 - 4 + kSlopPixels) << i;
        EXPECT_LT(world_->Particles().Velocities()[i].Length() / kScale, 1) << i;
    }
    const float centreY = Reading(slot, PhysicsGroupReading::CentreY);
    EXPECT_NEAR(centreY, 288, 1) << "three rows 8 pixels apart on the floor";
    Frames(60);
    EXPECT_NEAR(Reading(slot, PhysicsGroupReading::CentreY), centreY, 0.5f);
}

// Single particles against fixtures and walls, one frame each from where they start.
TEST_F(PhysicsParticleTest, FixturesStopParticlesOneRadiusOff) {
    struct Case {
        const char* what;
        uint32_t flags;
        b2Vec2 start, velocity;  // pixels, pixels per second
        // Where it must end up: x at most / y at most (pixels); FLT_MAX for no bound.
        float mostX, mostY;
        float leastX, leastY;
    };
    // A wall 2 pixels thick at x = 300 (299..301), a box whose top is at y = 400 (300..500 wide),
    // a circle of 20 pixels about (100, 100).
    const Case cases[] = {
        {"a fast move through a thin wall stops short", 0, {250, 200}, {6000, 0}, 299 - 4 + kSlopPixels, FLT_MAX,
         -FLT_MAX, -FLT_MAX},
        {"inside a box, near its top, leaves over the top", 0, {400, 403}, {0, 0}, FLT_MAX, 396 + kSlopPixels,
         -FLT_MAX, -FLT_MAX},
        {"inside a circle, leaves along the radius", 0, {110, 100}, {0, 0}, FLT_MAX, FLT_MAX, 124 - kSlopPixels,
         -FLT_MAX},
        {"a wall particle never moves", PHYSICS_PARTICLE_WALL, {200, 200}, {50, 50}, 200, 200, 200, 200},
    };
    StaticBox(300, 200, 1, 100);
    StaticBox(400, 500, 100, 100);
    b2BodyDef definition;
    definition.position.Set(10, 10);
    b2CircleShape circle;
    circle.m_radius = 2;
    world_->Engine().CreateBody(&definition)->CreateFixture(&circle, 0);
    for (const Case& c : cases) {
        const int32_t i = world_->CreateParticle(c.flags, c.start.x, c.start.y, c.velocity.x, c.velocity.y, 0, 1, 0);
        Frames(1);
        EXPECT_LE(At(i).x, c.mostX) << c.what;
        EXPECT_LE(At(i).y, c.mostY) << c.what;
        EXPECT_GE(At(i).x, c.leastX) << c.what;
        EXPECT_GE(At(i).y, c.leastY) << c.what;
        world_->DeleteParticle(i);
        Frames(1);
        ASSERT_EQ(world_->GetParticleCount(), 0) << c.what;
    }
}

TEST_F(PhysicsParticlePourTest, DeletingInACircleMarksExactlyTheParticlesInside) {
    BoxGroup(200, 200, 40);
    const b2Vec2 centre(190, 210);
    const float radius = 25;
    int32_t inside = 0;
    for (int32_t i = 0; i < world_->GetParticleCount(); i++) inside += b2DistanceSquared(At(i), centre) <= radius * radius;
    ASSERT_GT(inside, 10);
    EXPECT_EQ(world_->DeleteParticlesInCircle(centre.x, centre.y, radius), inside);
    EXPECT_EQ(world_->GetParticleCount(), 100) << "marked, not yet removed";
    EXPECT_EQ(world_->DeleteParticlesInCircle(centre.x, centre.y, radius), 0) << "each is marked once";
    Frames(1);
    EXPECT_EQ(world_->GetParticleCount(), 100 - inside);
    EXPECT_EQ(Reading(0, PhysicsGroupReading::Count), 100 - inside);
}

// Three groups with loose particles between them; deletions in the middle of each leave every
// group one run of its own particles.
TEST_F(PhysicsParticlePourTest, DeletionsKeepEveryGroupContiguous) {
    std::vector<int32_t> slots;
    for (float x : {100.0f, 200.0f, 300.0f}) {
        slots.push_back(BoxGroup(x, 150, 16));
        world_->CreateParticle(0, x, 100, 0, 0, 0, 1, 0);
    }
    const CPhysicsParticleSystem& particles = world_->Particles();
    std::vector<int32_t> expected;
    for (int32_t slot : slots) {
        const PhysicsParticleGroup* group = world_->GetParticleGroup(slot);
        world_->DeleteParticle(group->first + 5);
        world_->DeleteParticle(group->first + 6);
        expected.push_back(group->Count() - 2);
    }
    world_->DeleteParticle(16) /* the first loose particle */;
    // A box across the second group's right half and the third's left.
    const int32_t marked = world_->DeleteParticlesInBox(250, 150, 40, 20);
    ASSERT_GT(marked, 0);
    Frames(1);
    int32_t grouped = 0;
    for (size_t g = 0; g < slots.size(); g++) {
        const PhysicsParticleGroup* group = world_->GetParticleGroup(slots[g]);
        for (int32_t i = group->first; i < group->last; i++) EXPECT_EQ(particles.GroupOf(i), group) << g << " " << i;
        grouped += group->Count();
    }
    int32_t loose = 0;
    for (int32_t i = 0; i < world_->GetParticleCount(); i++) loose += particles.GroupOf(i) == nullptr;
    EXPECT_EQ(loose, 2);
    EXPECT_EQ(grouped + loose, world_->GetParticleCount());
    EXPECT_EQ(world_->GetParticleGroup(slots[0])->Count(), expected[0]);
    EXPECT_EQ(expected[1] + expected[2] - grouped + expected[0], marked);
}

TEST_F(PhysicsParticlePourTest, JoiningGivesOneRunAndEmptiesSlotB) {
    struct Case {
        const char* what;
        int a, b;  // of the three groups made left to right
    };
    const Case cases[] = {{"b after a, over a group between", 0, 2}, {"b before a", 2, 0}};
    for (const Case& c : cases) {
        world_ = std::make_unique<CPhysicsWorld>(kScale, 60);
        ASSERT_TRUE(world_->SetParticleRadius(4));
        const int32_t slots[3] = {BoxGroup(100, 100, 16), BoxGroup(200, 100, 8), BoxGroup(300, 100, 24)};
        world_->CreateParticle(0, 50, 50, 0, 0, 0, 1, 0);
        const int32_t countA = int32_t(Reading(slots[c.a], PhysicsGroupReading::Count));
        const int32_t countB = int32_t(Reading(slots[c.b], PhysicsGroupReading::Count));
        std::multiset<std::pair<float, float>> places;
        for (int32_t slot : {slots[c.a], slots[c.b]}) {
            const PhysicsParticleGroup* group = world_->GetParticleGroup(slot);
            for (int32_t i = group->first; i < group->last; i++) places.insert({At(i).x, At(i).y});
        }
        world_->JoinParticleGroups(slots[c.a], slots[c.b]);
        EXPECT_EQ(world_->GetParticleGroup(slots[c.b]), nullptr) << c.what;
        const PhysicsParticleGroup* joined = world_->GetParticleGroup(slots[c.a]);
        ASSERT_EQ(joined->Count(), countA + countB) << c.what;
        std::multiset<std::pair<float, float>> joinedPlaces;
        for (int32_t i = joined->first; i < joined->last; i++) {
            EXPECT_EQ(world_->Particles().GroupOf(i), joined) << c.what << " " << i;
            joinedPlaces.insert({At(i).x, At(i).y});
        }
        EXPECT_EQ(joinedPlaces, places) << c.what;
        const PhysicsParticleGroup* between = world_->GetParticleGroup(slots[1]);
        EXPECT_EQ(between->Count(), 4) << c.what;
        for (int32_t i = between->first; i < between->last; i++)
            EXPECT_EQ(world_->Particles().GroupOf(i), between) << c.what << " " << i;
        // The joined group keeps together through the next steps' removals.
        world_->DeleteParticle(joined->first);
        Frames(2);
        EXPECT_EQ(world_->GetParticleGroup(slots[c.a])->Count(), countA + countB - 1) << c.what;
    }
}

TEST_F(PhysicsParticleTest, ARigidGroupFallsAndTurnsAsOneBody) {
    ASSERT_TRUE(world_->SetParticleDamping(0));
    const int32_t slot = BoxGroup(200, 200, 24, 0, PHYSICS_GROUP_RIGID, 90);
    const PhysicsParticleGroup* group = world_->GetParticleGroup(slot);
    auto distances = [&] {
        const PhysicsParticleGroupState state = world_->Particles().GroupState(*group);
        std::vector<float> d;
        for (int32_t i = group->first; i < group->last; i++)
            d.push_back(b2Distance(world_->Particles().Positions()[i], state.centre) / kScale);
        return d;
    };
    const std::vector<float> start = distances();
    const float startY = Reading(slot, PhysicsGroupReading::CentreY);
    for (int frame = 0; frame < 60; frame++) {
        Frames(1);
        const std::vector<float> now = distances();
        for (size_t k = 0; k < now.size(); k++) ASSERT_NEAR(now[k], start[k], kSlopPixels) << frame << " " << k;
    }
    // One second at 90 degrees per second, while falling by about g t² / 2 = 5 metres.
    EXPECT_NEAR(Reading(slot, PhysicsGroupReading::Angle), 90, 3);
    EXPECT_NEAR(Reading(slot, PhysicsGroupReading::AngularVelocity), 90, 1);
    EXPECT_NEAR(Reading(slot, PhysicsGroupReading::CentreY) - startY, 50, 2);
}

// Live blocks of the memory manager: heap blocks and pool elements in use.
int64_t LiveBlocks() {
    int64_t live = MemoryManager_GetCounters().heapBlocks;
    MemoryManagerPoolInfo info;
    for (int i = 0; i < kMemoryManagerPoolCount; i++)
        if (MemoryManager_GetPoolInfo(i, &info)) live += info.elementsInUse;
    return live;
}

TEST_F(PhysicsParticleTest, DeletedGroupsAndTornDownWorldsLeaveNothing) {
    auto pour = [] {
        auto world = std::make_unique<CPhysicsWorld>(kScale, 60);
        world->SetParticleRadius(4);
        world->BeginParticleGroup(0, PHYSICS_GROUP_RIGID, 100, 100, 0, 0, 0, 0, 0, 1, 1, 0);
        world->SetParticleGroupCircle(30);
        const int32_t kept = world->EndParticleGroup(), deleted = world->EndParticleGroup();
        world->CreateParticle(0, 10, 10, 0, 0, 0, 1, 0);
        world->Step(60, false);
        world->DeleteParticleGroup(deleted);
        world->Step(60, false);
        EXPECT_GT(world->GetParticleGroupReading(kept, PhysicsGroupReading::Count), 0);
        // The kept group goes with the world, its particles still alive.
    };
    world_.reset();
    pour();
    const int64_t before = LiveBlocks();
    pour();
    EXPECT_EQ(LiveBlocks(), before);
}

}  // namespace
