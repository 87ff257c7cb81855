// What particles do by their flags, scene by scene, at 0.1 metres per pixel and particles of 4
// pixels' radius: each scene is measured after a stretch of steps.
#include "PhysicsParticleFixture.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

class PhysicsParticleBehaviourTest : public PhysicsParticleTest {
protected:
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
};

TEST_F(PhysicsParticleBehaviourTest, Explore) {
    for (uint32_t flags : {0u, PHYSICS_PARTICLE_POWDER}) {
        world_ = std::make_unique<CPhysicsWorld>(kScale, 60);
        ASSERT_TRUE(world_->SetParticleRadius(4));
        Body(b2_staticBody, 400, 320, {{0, 0, 1000, 20}});
        Pour(flags, 400, 100, 150);
        Frames(240);
        const Extent e = Bounds();
        float maxV = 0;
        for (int32_t i = 0; i < world_->GetParticleCount(); i++) maxV = std::max(maxV, world_->Particles().Velocities()[i].Length() / kScale);
        std::printf("flags %u: left %.1f right %.1f top %.1f bottom %.1f angle %.1f maxV %.2f\n", flags, e.left, e.right, e.top, e.bottom,
                    std::atan2(e.bottom - e.top, (e.right - e.left) / 2) * 180 / 3.14159f, maxV);
    }
}

}  // namespace
