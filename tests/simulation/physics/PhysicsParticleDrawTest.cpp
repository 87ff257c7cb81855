// Physics particles on the offscreen display: a seeded pour into three bins, drawn with a sprite
// in the particles' colours, with the sprite scaled, turned and tinted, and as the debug
// outlines, compared with a reviewed golden.
#include "core/GameWorld.h"

#include "graphics/drawing/DrawState.h"
#include "graphics/drawing/ShapeDraw.h"
#include "layers/OpenDisplay.h"
#include "simulation/particles/ParticleSprites.h"
#include "simulation/physics/PhysicsWorld.h"
#include "support/ImageCompare.h"

#include <box2d/b2_body.h>
#include <box2d/b2_polygon_shape.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

constexpr float kScale = 0.1f;

class PhysicsParticleDrawTest : public world::GameWorld {
protected:
    void TearDown() override {
        GR_Draw_Set_Alpha(1);
        GR_Draw_Set_Colour(0);
        GameWorld::TearDown();
    }

    // A static box of the half sizes at (x, y) pixels.
    static void StaticBox(CPhysicsWorld& world, float x, float y, float halfWidth, float halfHeight) {
        b2BodyDef definition;
        definition.position.Set(x * kScale, y * kScale);
        b2PolygonShape box;
        box.SetAsBox(halfWidth * kScale, halfHeight * kScale);
        world.Engine().CreateBody(&definition)->CreateFixture(&box, 0);
    }
};

// A floor at y = 44 with walls at x = 21 and 43 make three bins; 30 particles of radius 2 pixels
// drop into each from seeded places and colours (category = bin), then 60 steps settle them.
// Left: the red frame in each particle's colour; middle: the green frame at 3/4 size, turned 45
// degrees and tinted yellow at 0.8 alpha; over all three: the debug outlines of the bodies and
// of each particle in its colour.
TEST_F(PhysicsParticleDrawTest, ASeededPourMatchesItsGolden) {
    ASSERT_TRUE(Load({world::ObjectOf("obj")}, {world::RoomOf({})}));
    Start();
    CPhysicsWorld world(kScale, 60);
    ASSERT_TRUE(world.SetParticleRadius(2));
    StaticBox(world, 32, 46, 32, 2);
    StaticBox(world, 21, 34, 1, 10);
    StaticBox(world, 43, 34, 1, 10);
    std::minstd_rand random(2024);
    const int32_t palette[] = {0xFFFFFF, 0x40C0FF, 0xFF8040, 0x80FF80};
    for (int32_t bin = 0; bin < 3; bin++) {
        for (int k = 0; k < 30; k++) {
            const float x = float(bin * 22 + 4) + float(random() % 1300) / 100;
            const float y = 2 + float(random() % 2200) / 100;
            world.CreateParticle(0, x, y, 0, 0, palette[random() % 4], 1, bin + 1);
        }
    }
    for (int step = 0; step < 60; step++) world.Step(60, false);
    ASSERT_EQ(world.GetParticleCount(), 90);

    OpenDisplay display;
    ParticleSprites sprites;
    const int32_t sprite = sprites.TwoFrameSprite();
    display.Frame([&] {
        GR_Draw_Clear(0xFF202020u);
        world.DrawDebug(1);
        world.DrawParticles(0xFFFFFFFF, 1, sprite, 0);
        world.DrawParticlesExt(0xFFFFFFFF, 2, sprite, 1, 0.75f, 0.75f, 3.1415927f / 4, 0x00FFFF, 0.8f);
    });
    EXPECT_TRUE(testimage::MatchesGolden(display.BackBuffer(), "physics_particles", {2, 8}));
}

}  // namespace
