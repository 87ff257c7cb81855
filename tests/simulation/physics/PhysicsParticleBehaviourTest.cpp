// What particles do by their flags, scene by scene, at 0.1 metres per pixel and particles of 4
// pixels' radius: each scene is measured after a stretch of steps.
#include "PhysicsParticleFixture.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

class PhysicsParticleBehaviourTest : public PhysicsParticleTest {
public:
    // A body of boxes (centre x, y and half sizes in pixels, relative to the body) at (x, y).
    struct Box {
        float x, y, halfWidth, halfHeight;
    };
    b2Body* Body(b2BodyType type, float x, float y, std::initializer_list<Box> boxes, float friction = 0.6f) {
        b2BodyDef definition;
        definition.type = type;
        definition.position.Set(x * kScale, y * kScale);
        b2Body* body = world_->Engine().CreateBody(&definition);
        for (const Box& box : boxes) {
            b2PolygonShape shape;
            shape.SetAsBox(box.halfWidth * kScale, box.halfHeight * kScale, b2Vec2(box.x * kScale, box.y * kScale), 0);
            b2FixtureDef fixture;
            fixture.shape = &shape;
            fixture.density = 1;
            fixture.friction = friction;
            body->CreateFixture(&fixture);
        }
        return body;
    }
    // Particles poured one by one from a point above, a little apart at random.
    void Pour(uint32_t flags, float x, float y, int count) {
        std::minstd_rand random(7);
        for (int i = 0; i < count; i++) {
            world_->CreateParticle(flags, x + float(random() % 200) / 100 - 1, y, 0, 0, 0xFFFFFF, 1, 0);
            Frames(3);
        }
    }
    int32_t Group(uint32_t flags, float x, float y, float halfWidth, float halfHeight, float vx = 0, float vy = 0,
                  float strength = 1, int32_t colour = 0xFFFFFF) {
        world_->BeginParticleGroup(flags, 0, x, y, 0, vx, vy, 0, colour, 1, strength, 0);
        world_->SetParticleGroupBox(halfWidth, halfHeight);
        return world_->EndParticleGroup();
    }
    struct Extent {
        float left, top, right, bottom;
    };
    Extent Bounds() const {
        Extent e{1e9f, 1e9f, -1e9f, -1e9f};
        for (int32_t i = 0; i < world_->GetParticleCount(); i++) {
            e.left = std::min(e.left, At(i).x);
            e.right = std::max(e.right, At(i).x);
            e.top = std::min(e.top, At(i).y);
            e.bottom = std::max(e.bottom, At(i).y);
        }
        return e;
    }

    // The scenes: each builds its world with particles of the flags (and groups of the
    // strength), runs it and returns its measure.
    using Scene = float (PhysicsParticleBehaviourTest::*)(uint32_t flags, float strength);

    // A cup (a dynamic body of three boxes, 120 pixels wide inside) on a floor without friction,
    // and a 60-pixel block of particles thrown right over its rim: how far right the cup goes in
    // two seconds.
    float CupPushed(uint32_t flags, float) {
        Body(b2_staticBody, 400, 320, {{0, 0, 1000, 20}}, 0);
        b2Body* cup = Body(b2_dynamicBody, 400, 280, {{0, 16, 60, 4}, {-56, -10, 4, 30}, {56, -10, 4, 30}}, 0);
        Group(flags, 330, 180, 30, 30, 150, 0);
        Frames(120);
        return cup->GetPosition().x / kScale - 400;
    }
    // The same: the share of the particles within the cup's walls.
    float CupHolds(uint32_t flags, float strength) {
        CupPushed(flags, strength);
        const float cupX = world_->Engine().GetBodyList()->GetPosition().x / kScale;
        int inside = 0;
        for (int32_t i = 0; i < world_->GetParticleCount(); i++) inside += std::fabs(At(i).x - cupX) < 52;
        return float(inside) / float(world_->GetParticleCount());
    }
    // A 40-pixel box dropped on a bed of three rows of particles on the floor: how high its
    // bottom rests over the floor after three seconds.
    float BodyBorneUp(uint32_t flags, float) {
        Body(b2_staticBody, 400, 320, {{0, 0, 1000, 20}});
        Group(flags, 400, 288, 80, 12);
        b2Body* box = Body(b2_dynamicBody, 400, 200, {{0, 0, 20, 20}});
        Frames(180);
        return 300 - (box->GetPosition().y / kScale + 20);
    }
    // A block 32 pixels wide at x = 400 without gravity, and a kinematic box 120 pixels high,
    // its right side at x = 360, moving right at 120 pixels a second: how far right of the box's
    // right side the block's centre is after a second (the box has passed where the block was).
    float CarriedAhead(uint32_t flags, float) {
        world_->Engine().SetGravity(b2Vec2(0, 0));
        b2Body* box = Body(b2_kinematicBody, 340, 200, {{0, 0, 20, 60}});
        box->SetLinearVelocity(b2Vec2(120 * kScale, 0));
        const int32_t block = Group(flags, 400, 200, 16, 16);
        Frames(60);
        return Reading(block, PhysicsGroupReading::CentreX) - (box->GetPosition().x / kScale + 20);
    }
    // 150 particles poured from a point onto the floor, settled for four seconds: the angle in
    // degrees of the pile's slope, its height over the half width of its base.
    float PileAngle(uint32_t flags, float) {
        Body(b2_staticBody, 400, 320, {{0, 0, 1000, 20}});
        Pour(flags, 400, 100, 150);
        Frames(240);
        std::vector<float> xs;
        float top = 1e9f;
        for (int32_t i = 0; i < world_->GetParticleCount(); i++) {
            xs.push_back(At(i).x);
            top = std::min(top, At(i).y);
        }
        // The base without the few that rolled away.
        std::sort(xs.begin(), xs.end());
        const float base = xs[xs.size() * 39 / 40] - xs[xs.size() / 40];
        return std::atan2(296 - top, base / 2) * 180 / b2_pi;
    }
    // A block of 10 by 10 particles thrown down onto the floor: the least height it is squashed to
    // and the height it ends with, in pixels (its grid stands 72 pixels high).
    float SquashedHeight(uint32_t flags, float strength) {
        Body(b2_staticBody, 400, 320, {{0, 0, 1000, 20}});
        Group(flags, 400, 200, 40, 40, 0, 600, strength);
        float least = 1e9f;
        for (int f = 0; f < 120; f++) {
            Frames(1);
            least = std::min(least, Height());
        }
        return least;
    }
    float HeightAfterSquash(uint32_t flags, float strength) {
        SquashedHeight(flags, strength);
        return Height();
    }
    // Two touching blocks without gravity, blue on the left and red on the right: the share of
    // particles that hold both after a second.
    float ColoursBlended(uint32_t flags, float) {
        world_->Engine().SetGravity(b2Vec2(0, 0));
        Group(flags, 380, 200, 20, 20, 0, 0, 1, 0xFF0000);
        Group(flags, 420, 200, 20, 20, 0, 0, 1, 0x0000FF);
        Frames(60);
        int mixed = 0;
        for (int32_t i = 0; i < world_->GetParticleCount(); i++) {
            const PhysicsParticleColour c = world_->Particles().Colours()[i];
            mixed += c.r > 40 && c.b > 40;
        }
        return float(mixed) / float(world_->GetParticleCount());
    }
    // A row of particles (the flags, and wall) across x = 360..440 at y = 200 and one particle
    // shot down at it between two of them, fast enough to pass the row within one step: where it
    // is a sixth of a second later.
    float ShotAtRow(uint32_t flags, float) {
        Group(flags | PHYSICS_PARTICLE_WALL, 400, 200, 40, 4);
        const int32_t shot = world_->CreateParticle(0, 400, 185, 0, 1800, 0, 1, 0);
        Frames(10);
        return At(shot).y;
    }
    // Two touching columns without gravity, one particle wide and ten high, sliding past each
    // other at 120 pixels a second: their speed apart half a second later.
    float SlidingApart(uint32_t flags, float) {
        world_->Engine().SetGravity(b2Vec2(0, 0));
        const int32_t left = Group(flags, 396, 200, 4, 40, 0, 60);
        const int32_t right = Group(flags, 404, 200, 4, 40, 0, -60);
        Frames(30);
        return Reading(left, PhysicsGroupReading::VelocityY) - Reading(right, PhysicsGroupReading::VelocityY);
    }
    // Two particles at rest 10 pixels apart (past touching, 8) without gravity: their distance a
    // second later.
    float PairDistance(uint32_t flags, float) {
        world_->Engine().SetGravity(b2Vec2(0, 0));
        const int32_t a = world_->CreateParticle(flags, 400, 200, 0, 0, 0, 1, 0);
        const int32_t b = world_->CreateParticle(flags, 410, 200, 0, 0, 0, 1, 0);
        Frames(60);
        return b2Distance(At(a), At(b));
    }
    // A column 5 particles wide and 40 high in a well that fits it: the height it stands.
    float ColumnHeight(uint32_t flags, float) {
        Body(b2_staticBody, 400, 320, {{0, 0, 100, 20}, {-24, -200, 4, 200}, {24, -200, 4, 200}});
        Group(flags, 400, 100, 20, 160);
        Frames(240);
        return Height();
    }

    float Height() const {
        const Extent e = Bounds();
        return e.bottom - e.top;
    }
    float Reading(int32_t slot, PhysicsGroupReading reading) const { return world_->GetParticleGroupReading(slot, reading); }
};

// Each behaviour's scene beside the same scene of plain water (or, for the group strength, of
// strength 0), so that a flag without effect fails its row.
TEST_F(PhysicsParticleBehaviourTest, ScenesEndAsTheirFlagsSay) {
    using T = PhysicsParticleBehaviourTest;
    struct Case {
        const char* what;
        Scene scene;
        uint32_t flags;
        float strength;
        float least, most;
    };
    constexpr uint32_t kWater = 0, kPowder = PHYSICS_PARTICLE_POWDER;
    const Case cases[] = {
        {"water thrown into a cup pushes it along", &T::CupPushed, kWater, 1, 5, 40},
        {"and stays in it", &T::CupHolds, kWater, 1, 0.6f, 1},
        {"a moving body carries particles before it", &T::CarriedAhead, kWater, 1, 4, 40},
        {"a bed of powder bears a body up", &T::BodyBorneUp, kPowder, 1, 16, 24},
        {"powder piles at its friction angle", &T::PileAngle, kPowder, 1, 35, 60},
        {"water levels out", &T::PileAngle, kWater, 1, 0, 20},
        {"an elastic block is squashed", &T::SquashedHeight, PHYSICS_PARTICLE_ELASTIC, 1, 0, 60},
        {"and springs back", &T::HeightAfterSquash, PHYSICS_PARTICLE_ELASTIC, 1, 68, 76},
        {"a spring block springs back", &T::HeightAfterSquash, PHYSICS_PARTICLE_SPRING, 1, 60, 76},
        {"a block of strength 0 stays flat", &T::HeightAfterSquash, PHYSICS_PARTICLE_ELASTIC | PHYSICS_PARTICLE_SPRING, 0, 0, 30},
        {"water flattens", &T::HeightAfterSquash, kWater, 1, 0, 30},
        {"colour mixing blends", &T::ColoursBlended, PHYSICS_PARTICLE_COLOUR_MIXING, 1, 0.4f, 1},
        {"other colours stay", &T::ColoursBlended, kWater, 1, 0, 0},
        {"a barrier holds", &T::ShotAtRow, PHYSICS_PARTICLE_BARRIER, 1, 0, 200 - 4},
        {"a row of walls alone does not", &T::ShotAtRow, kWater, 1, 200 + 4, 1e9f},
        {"viscous columns drag each other along", &T::SlidingApart, PHYSICS_PARTICLE_VISCOUS, 1, 0, 30},
        {"water slides past", &T::SlidingApart, kWater, 1, 60, 120},
        {"tensile particles draw together", &T::PairDistance, PHYSICS_PARTICLE_TENSILE, 1, 0, 8.5f},
        {"water does not", &T::PairDistance, kWater, 1, 9.9f, 10.1f},
        {"static pressure holds a deep column up", &T::ColumnHeight, PHYSICS_PARTICLE_STATIC_PRESSURE, 1, 290, 300},
        {"water is squeezed", &T::ColumnHeight, kWater, 1, 0, 288},
    };
    for (const Case& c : cases) {
        world_ = std::make_unique<CPhysicsWorld>(kScale, 60);
        ASSERT_TRUE(world_->SetParticleRadius(4));
        const float measured = (this->*c.scene)(c.flags, c.strength);
        EXPECT_GE(measured, c.least) << c.what;
        EXPECT_LE(measured, c.most) << c.what;
    }
}

// Springs name their ends by index: through a removal and a join that move the particles in the
// arrays, each spring still joins the two particles it was made between (its length is theirs,
// as nothing has moved), and the removed particle's springs are gone.
TEST_F(PhysicsParticleBehaviourTest, SpringsFollowTheirParticlesThroughRemovalsAndJoins) {
    const int32_t plain = Group(0, 100, 100, 8, 8);
    const int32_t first = Group(PHYSICS_PARTICLE_SPRING, 200, 100, 12, 8);
    const int32_t second = Group(PHYSICS_PARTICLE_SPRING, 300, 100, 8, 8);
    CPhysicsParticleSystem& particles = world_->Particles();
    const auto springsHold = [&](const char* when) {
        for (const CPhysicsParticleSystem::Spring& spring : particles.Springs()) {
            ASSERT_LT(spring.b, particles.Count()) << when;
            EXPECT_FLOAT_EQ(b2Distance(particles.Positions()[spring.a], particles.Positions()[spring.b]), spring.length)
                << when;
            EXPECT_EQ(particles.GroupOf(spring.a), particles.GroupOf(spring.b)) << when;
        }
    };
    // Three by two: four along the rows, three down, four across the diagonals; two by two: six.
    ASSERT_EQ(particles.Springs().size(), 11u + 6u);
    springsHold("made");
    world_->DeleteParticle(world_->GetParticleGroup(first)->first);  // a corner of three springs
    world_->DeleteParticle(world_->GetParticleGroup(plain)->first);
    particles.RemoveZombies();
    EXPECT_EQ(particles.Springs().size(), 11u + 6u - 3u);
    springsHold("after the removal");
    world_->JoinParticleGroups(second, first);
    EXPECT_EQ(particles.Springs().size(), 11u + 6u - 3u);
    springsHold("after the join");
}

}  // namespace
