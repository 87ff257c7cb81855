// The fixture of the particle tests: a loaded room and a world of 0.1 metres per pixel.
#pragma once

#include "core/GameWorld.h"

#include "simulation/physics/PhysicsWorld.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <gtest/gtest.h>

#include <memory>

inline constexpr float kScale = 0.1f;
// The engine's slop in room pixels at this scale.
inline constexpr float kSlopPixels = b2_linearSlop / kScale;

// A loaded room (for the sprite table) and a world of 0.1 metres per pixel at 60 steps per
// second, its particles 4 pixels in radius.
class PhysicsParticleTest : public world::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        ASSERT_TRUE(Load({world::ObjectOf("obj")}, {world::RoomOf({})}));
        Start();
        world_ = std::make_unique<CPhysicsWorld>(kScale, 60);
        ASSERT_TRUE(world_->SetParticleRadius(4));
    }
    void TearDown() override {
        world_.reset();
        GameWorld::TearDown();
    }

    // A square group of the half size at (x, y) pixels, with the other values of the begin.
    int32_t BoxGroup(float x, float y, float half, int32_t category = 0, uint32_t groupFlags = 0,
                     float angularVelocity = 0) {
        world_->BeginParticleGroup(0, groupFlags, x, y, 0, 0, 0, angularVelocity, 0xFFFFFF, 1, 1, category);
        world_->SetParticleGroupBox(half, half);
        return world_->EndParticleGroup();
    }
    // A static box body of the half sizes at (x, y) pixels.
    b2Fixture* StaticBox(float x, float y, float halfWidth, float halfHeight) {
        b2BodyDef definition;
        definition.position.Set(x * kScale, y * kScale);
        b2PolygonShape box;
        box.SetAsBox(halfWidth * kScale, halfHeight * kScale);
        return world_->Engine().CreateBody(&definition)->CreateFixture(&box, 0);
    }
    void Frames(int count) {
        for (int i = 0; i < count; i++) world_->Step(60, false);
    }
    float Reading(int32_t slot, PhysicsGroupReading reading) const {
        return world_->GetParticleGroupReading(slot, reading);
    }
    // Room pixels of particle i.
    b2Vec2 At(int32_t i) const { return (1 / kScale) * world_->Particles().Positions()[i]; }

    std::unique_ptr<CPhysicsWorld> world_;
};

