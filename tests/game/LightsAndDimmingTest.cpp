// The values that feed the frame's lighting and dimming: an entity's light and its pulse, the
// manager's ambient colour by the kind of room, and the pause's blur and darkening.
#include "game/PlayerRoom.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using harness::Value;

constexpr int kGameplayParent = 48, kLight = 177;
constexpr int kSecretLevel = 170, kHub = 138, kLevel = 34;

// One game serves the whole suite, so what a test leaves behind, such as an entity, a clock value
// or the current room, is there for the next one. The tests therefore destroy their entities and
// set the blur and darkening back to 0.
class LightsAndDimmingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        room_ = std::make_unique<PlayerRoom>();
        ASSERT_TRUE(room_->Enter());
    }
    // Ends the game here rather than when statics are destroyed at program exit.
    static void TearDownTestSuite() { room_.reset(); }
    void SetUp() override { ASSERT_NE(room_, nullptr); }

    static Value Num(double number) { return PlayerRoom::Num(number); }
    static double Manager(const char* name) { return room_->Get(int(room_->game.global("manager").Number()), name); }
    // Puts the same value in each colour byte: 100 gives 100 + 25600 + 6553600 = 6579300.
    static double Rgb(int grey) { return grey + grey * 256.0 + grey * 65536.0; }

    static std::unique_ptr<PlayerRoom> room_;
};

std::unique_ptr<PlayerRoom> LightsAndDimmingTest::room_;

TEST_F(LightsAndDimmingTest, AFourArgumentLightDoesNotPulse) {
    const int entity = room_->Create(300, 150, kGameplayParent, "Main");
    // The arguments are sprite, colour, scale and alpha. The pulse fields get fixed values, among
    // them a light_scale_min of 1, yet the light keeps its scale of 1.5: three frames have not
    // pulled it towards that minimum.
    room_->CallAs(entity, "light_create", {Num(kLight), Num(255), Num(1.5), Num(0.8)});
    const struct {
        const char* name;
        double value;
    } kFields[] = {
        {"light_sprite", kLight}, {"light_color", 255},          {"light_scale", 1.5},       {"light_alpha", 0.8},
        {"light_x_scale", 1.5},   {"light_y_scale", 1.5},        {"light_scale_max", -1},    {"light_scale_min", 1},
        {"light_scale_duration", 1}, {"light_scale_offset", 0},
    };
    for (const auto& f : kFields) EXPECT_EQ(room_->Get(entity, f.name), f.value) << f.name;
    room_->game.run(3);
    EXPECT_EQ(room_->Get(entity, "light_x_scale"), 1.5) << "no pulse";
    room_->Call("instance_destroy", {Num(entity)});
}

// A light pulsing between 1 and 1.2 every 2 seconds, half a period ahead of one without a shift.
TEST_F(LightsAndDimmingTest, ASevenArgumentLightPulsesHalfAPeriodAhead) {
    const int shifted = room_->Create(300, 150, kGameplayParent, "Main");
    const int plain = room_->Create(340, 150, kGameplayParent, "Main");
    // With seven arguments the third is the least scale, the fifth the greatest, the sixth the
    // period in seconds and the seventh the shift as a part of that period.
    room_->CallAs(shifted, "light_create", {Num(kLight), Num(16777215), Num(1), Num(1), Num(1.2), Num(2), Num(0.5)});
    room_->CallAs(plain, "light_create", {Num(kLight), Num(16777215), Num(1), Num(1), Num(1.2), Num(2), Num(0)});
    EXPECT_EQ(room_->Get(shifted, "light_scale_min"), 1);
    EXPECT_EQ(room_->Get(shifted, "light_scale_max"), 1.2);
    EXPECT_EQ(room_->Get(shifted, "light_scale_duration"), 2);
    EXPECT_EQ(room_->Get(shifted, "light_scale_offset"), 0.5);
    // The period of 2 seconds is 120 ticks and the pulse swings 0.1 around 1.1. At tick 150 the
    // plain light is a quarter through, at its peak of 1.2; the shifted one counts 60 ticks more,
    // is three quarters through and at its least, 1.0.
    const struct {
        double tick, shifted, plain;
    } kPulse[] = {{120, 1.1, 1.1}, {150, 1.0, 1.2}, {180, 1.1, 1.1}, {210, 1.2, 1.0}, {240, 1.1, 1.1}};
    for (const auto& p : kPulse) {
        SCOPED_TRACE(p.tick);
        // The frame's tick counts up once before the entities' step.
        room_->SetGlobal("game_tick", p.tick - 1);
        room_->game.run(1);
        EXPECT_NEAR(room_->Get(shifted, "light_x_scale"), p.shifted, 1e-9);
        EXPECT_NEAR(room_->Get(shifted, "light_y_scale"), p.shifted, 1e-9);
        EXPECT_NEAR(room_->Get(plain, "light_x_scale"), p.plain, 1e-9);
    }
    room_->Call("instance_destroy", {Num(shifted)});
    room_->Call("instance_destroy", {Num(plain)});
}

TEST_F(LightsAndDimmingTest, BlurAndDarkeningAreSetOnTheManagerAndClearedByZero) {
    room_->Call("scr_screen_blur", {Num(10), Num(0.2)});
    room_->Call("scr_screen_darken", {Num(0.5)});
    EXPECT_EQ(Manager("blur_steps"), 10);
    EXPECT_EQ(Manager("blur_sigma"), 0.2);
    EXPECT_EQ(Manager("darken_alpha"), 0.5);
    room_->Call("scr_screen_blur", {Num(0), Num(0)});
    room_->Call("scr_screen_darken", {Num(0)});
    EXPECT_EQ(Manager("blur_steps"), 0);
    EXPECT_EQ(Manager("blur_sigma"), 0);
    EXPECT_EQ(Manager("darken_alpha"), 0);
}

TEST_F(LightsAndDimmingTest, TheAmbientColourIsDarkerInSecretLevels) {
    // Secret and ordinary rooms take turns, so the colour has to be set again at each entry and
    // change in both directions.
    const struct {
        int room;
        int grey;
    } kRooms[] = {{kSecretLevel, 100}, {kLevel, 170}, {kSecretLevel, 100}, {kHub, 170}};
    for (const auto& r : kRooms) {
        SCOPED_TRACE(r.room);
        room_->game.goto_room(r.room);
        room_->game.run(1);
        ASSERT_EQ(room_->game.room(), r.room);
        EXPECT_EQ(Manager("ambient_val"), r.grey);
        EXPECT_EQ(Manager("ambient_light"), Rgb(r.grey));
    }
}

}  // namespace
