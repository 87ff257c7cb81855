// The common parent of the level's entities and the player: animation by its own frame counter
// with an end signal, the pulsing light, and what it draws in which view.
#include "game/PlayerRoom.h"
#include "graphics/batch/VertexBatch.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using harness::Value;

constexpr int kEntity = 435, kGameplayParent = 48;
constexpr int kIdle = 505, kJump = 530, kMask = 476;  // 4, 4 and 1 frames
constexpr int kLight = 177;

using EntityParentTest = SharedPlayerRoomTest;

// Each call of the animation step on a probe entity, until the end signal's first firing: the
// signal shows as the parent clearing a one-shot sprite set before every call.
TEST_F(EntityParentTest, TheAnimationStepSignalsTheEndOfTheFrames) {
    const struct {
        const char* what;
        int sprite;
        double speed, multiplier;
        int firstFiring;      // the call that first fires, 0 for none in 40 calls
        double indexBefore;   // the frame counter before that call (or after the 40)
        double indexAfter;
    } kCases[] = {
        {"4 frames at the default step", kIdle, 1, 0.17, 24, 3.91, 4.08},
        {"1 frame at the default step", kMask, 1, 0.17, 6, 0.85, 1.02},
        {"a step beyond the sprite's length is taken modulo it", kIdle, 4.5, 1, 1, 0, 0.5},
        {"no speed", kIdle, 0, 0.17, 0, 0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const int entity = room_->Create(300, 150, kEntity, "Main");
        room_->Set(entity, "sprite_index", c.sprite);
        room_->Set(entity, "_image_speed", c.speed);
        room_->Set(entity, "image_speed_multiplier", c.multiplier);
        const double frames = room_->Call("sprite_get_number", {PlayerRoom::Num(c.sprite)}).Number();
        int fired = 0;
        double before = 0;
        for (int call = 1; call <= 40 && fired == 0; ++call) {
            room_->Set(entity, "sprite_overwrite", kJump);
            before = room_->Get(entity, "_image_index");
            room_->CallAs(entity, "sprite_advance");
            if (room_->Get(entity, "sprite_overwrite") == -1) fired = call;
        }
        EXPECT_EQ(fired, c.firstFiring);
        if (fired) {
            EXPECT_NEAR(before, c.indexBefore, 1e-9);
            EXPECT_GE(before + c.speed * c.multiplier, frames);
        }
        EXPECT_NEAR(room_->Get(entity, "_image_index"), c.indexAfter, 1e-9);
        // After its first firing the signal comes on every later call.
        if (fired) {
            room_->Set(entity, "sprite_overwrite", kJump);
            room_->CallAs(entity, "sprite_advance");
            EXPECT_EQ(room_->Get(entity, "sprite_overwrite"), -1);
        }
        room_->Call("instance_destroy", {PlayerRoom::Num(entity)});
    }
}

// A one-shot sprite becomes the body's sprite at its first drawing and stays after its frames
// have run once, when the request is cleared.
TEST_F(EntityParentTest, AOneShotSpritePlaysOnceAndStays) {
    const int entity = room_->Create(300, 150, kGameplayParent, "Main");
    room_->Set(entity, "sprite_index", kIdle);
    room_->CallAs(entity, "scr_set_animation", {PlayerRoom::Num(kJump)});
    EXPECT_EQ(room_->Get(entity, "sprite_overwrite"), kJump);
    EXPECT_EQ(room_->Get(entity, "sprite_index"), kIdle);
    room_->game.run(1);
    EXPECT_EQ(room_->Get(entity, "sprite_index"), kJump) << "shown in the frame's playfield view";
    EXPECT_EQ(room_->Get(entity, "sprite_overwrite"), kJump);
    EXPECT_TRUE(room_->game.run_until([&] { return room_->Get(entity, "sprite_overwrite") == -1; }, 30));
    EXPECT_EQ(room_->Get(entity, "sprite_index"), kJump);
    room_->Call("instance_destroy", {PlayerRoom::Num(entity)});
}

TEST_F(EntityParentTest, APulsingLightFollowsTheGameTick) {
    const int entity = room_->Create(300, 150, kGameplayParent, "Main");
    room_->CallAs(entity, "light_create", {PlayerRoom::Num(kLight), PlayerRoom::Num(16777215), PlayerRoom::Num(0.4),
                                           PlayerRoom::Num(0.7), PlayerRoom::Num(0.6), PlayerRoom::Num(4),
                                           PlayerRoom::Num(0)});
    const struct {
        double tick, scale;
    } kPulse[] = {{0, 0.5}, {60, 0.6}, {120, 0.5}, {180, 0.4}, {240, 0.5}};
    for (const auto& p : kPulse) {
        // The frame's tick counts up once before the entities' step.
        room_->SetGlobal("game_tick", p.tick - 1);
        room_->game.run(1);
        ASSERT_EQ(room_->game.global("game_tick").Number(), p.tick);
        EXPECT_NEAR(room_->Get(entity, "light_x_scale"), p.scale, 1e-9) << p.tick;
        EXPECT_NEAR(room_->Get(entity, "light_y_scale"), p.scale, 1e-9) << p.tick;
    }
    room_->Call("instance_destroy", {PlayerRoom::Num(entity)});
}

// With one view drawing at a time, the quads drawn around an entity at (300, 150): its 16-pixel
// body reaches 8 pixels to each side, its light at scale 2 reaches 64.
TEST_F(EntityParentTest, TheLightShowsInTheLightViewAndTheBodyInThePlayfieldView) {
    const int entity = room_->Create(300, 150, kGameplayParent, "Main");
    room_->Set(entity, "sprite_index", kIdle);
    room_->CallAs(entity, "light_create", {PlayerRoom::Num(kLight), PlayerRoom::Num(16777215), PlayerRoom::Num(2),
                                           PlayerRoom::Num(1)});
    const struct {
        int view;
        bool body, light;
    } kViews[] = {{0, false, false}, {1, false, true}, {2, false, false}, {3, true, false}, {4, false, false}};
    double shown[8];
    for (int view = 0; view < 8; ++view) shown[view] = room_->Call("view_get_visible", {PlayerRoom::Num(view)}).Number();
    for (const auto& v : kViews) {
        SCOPED_TRACE(v.view);
        for (int view = 0; view < 8; ++view) {
            room_->Call("view_set_visible", {PlayerRoom::Num(view), PlayerRoom::Num(view == v.view)});
        }
        BatchCapture capture;
        room_->game.run(1);
        bool body = false, light = false;
        for (const CapturedBatch& batch : capture.Take()) {
            if (batch.format != VERTEX_FORMAT_TEXTURED) continue;
            for (int32_t i = 0; i < batch.count; ++i) {
                const VertexTextured vertex = batch.At<VertexTextured>(i);
                if (std::fabs(vertex.y - 150) > 64) continue;
                body = body || std::fabs(vertex.x - 300) == 8;
                light = light || std::fabs(vertex.x - 300) == 64;
            }
        }
        EXPECT_EQ(body, v.body);
        EXPECT_EQ(light, v.light);
    }
    for (int view = 0; view < 8; ++view) {
        room_->Call("view_set_visible", {PlayerRoom::Num(view), PlayerRoom::Num(shown[view])});
    }
    room_->Call("instance_destroy", {PlayerRoom::Num(entity)});
}

}  // namespace
