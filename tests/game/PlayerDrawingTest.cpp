// The player and the replay ghost as they are drawn: the body sprite of their state, the plain
// figure, the scarf under the body, the canopy and the whole-pixel drawing position, read from
// what reaches the vertex batch while the game is paused, so that no tick changes the state set.
#include "game/CapturedQuads.h"
#include "game/PlayerRoom.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using harness::Value;

constexpr int kGhost = 570, kIndicator = 42;
constexpr int kPlainFigure = 328, kCanopy = 321, kCanopyWorld4 = 281;

bool Near(float a, double b) { return std::fabs(a - b) < 0.01; }

bool Centred(const Quad& quad, double x, double y, double w, double h) {
    return Near((quad.left + quad.right) / 2, x) && Near((quad.top + quad.bottom) / 2, y) && Near(quad.Width(), w) &&
           Near(quad.Height(), h);
}

class PlayerDrawingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        level_ = std::make_unique<Level>();
        ASSERT_TRUE(level_->entered);
        ASSERT_NE(level_->id, 0);
    }
    static void TearDownTestSuite() { level_.reset(); }
    void SetUp() override {
        ASSERT_NE(level_, nullptr);
        SetSkin(0);
        Pause(false);
    }
    void TearDown() override {
        for (const char* flag : {"death", "goal", "pause"}) level_->SetGlobal(flag, 0);
        level_->Set(level_->id, "dark_bubbling", 0);
        level_->Set(level_->id, "gliding", 0);
        level_->Set(level_->id, "timer_hit", 0);
    }

    static Value Num(double number) { return PlayerRoom::Num(number); }
    static void Pause(bool paused) { level_->SetGlobal("pause", paused); }
    static void SetSkin(double skin) {
        level_->Call("array_set", {level_->game.global("savefile_global"), Num(1), Num(skin)});
    }
    static double Get(int instance, const char* name) { return level_->PlayerRoom::Get(instance, name); }
    static void Set(int instance, const char* name, double value) { level_->Set(instance, name, value); }
    // The batches of one frame.
    static std::vector<CapturedBatch> Frame() {
        BatchCapture capture;
        level_->game.run(1);
        return capture.Take();
    }
    // Whether a strip of the trails' format was drawn, and the batch it came in.
    static int StripBatch(const std::vector<CapturedBatch>& batches) {
        for (size_t i = 0; i < batches.size(); ++i) {
            if (batches[i].kind == PRIMITIVE_TRIANGLE_STRIP) return int(i);
        }
        return -1;
    }
    // The first batch holding a textured quad of that size centred at (x, y), -1 for none.
    static int QuadBatch(const std::vector<CapturedBatch>& batches, double x, double y, double w, double h,
                         Quad* found = nullptr) {
        for (const Quad& quad : Quads(batches)) {
            if (!Centred(quad, x, y, w, h)) continue;
            if (found) *found = quad;
            return int(quad.batch);
        }
        return -1;
    }
    static int MakeGhost(double x, double y) { return level_->Create(x, y, kGhost); }

    static inline std::unique_ptr<Level> level_;
};

// Dead, at the goal or inside a dark bubble the player shows its plain figure and no scarf; alive
// with the scarf skin the scarf is drawn, under the body.
TEST_F(PlayerDrawingTest, ThePlainFigureHasNoScarfAndTheScarfLiesUnderTheBody) {
    const int player = level_->id;
    SetSkin(9);
    level_->game.run(4);  // the scarf gathers points
    Pause(true);
    const double x = Get(player, "draw_x"), y = Get(player, "draw_y");
    {
        const std::vector<CapturedBatch> batches = Frame();
        const int strip = StripBatch(batches), body = QuadBatch(batches, x, y, 16, 24);
        ASSERT_GE(strip, 0);
        ASSERT_GE(body, 0);
        EXPECT_LT(strip, body) << "the scarf goes first";
        EXPECT_NE(Get(player, "sprite_index"), kPlainFigure);
    }
    const struct {
        const char* what;
        bool global;
    } kPlain[] = {{"death", true}, {"goal", true}, {"dark_bubbling", false}};
    for (const auto& plain : kPlain) {
        SCOPED_TRACE(plain.what);
        if (plain.global) level_->SetGlobal(plain.what, 1);
        else Set(player, plain.what, 1);
        const std::vector<CapturedBatch> batches = Frame();
        EXPECT_EQ(Get(player, "sprite_index"), kPlainFigure);
        EXPECT_EQ(StripBatch(batches), -1);
        if (plain.global) level_->SetGlobal(plain.what, 0);
        else Set(player, plain.what, 0);
    }
    SetSkin(0);
    EXPECT_EQ(StripBatch(Frame()), -1) << "other skins have no scarf";
}

// The state table picks the body sprite for the player from its skin's sprites and for the ghost
// from the default skin's.
TEST_F(PlayerDrawingTest, TheBodySpriteFollowsTheStateAndTheHitTimer) {
    const int ghost = MakeGhost(300, 100);
    Pause(true);
    const struct {
        const char* state;
        double gravflip, ondownwall, onupwall, walking, vsp;
        int ghostSprites[2];  // not hit, hit
        const char* playerSprites[2];
    } kStates[] = {
        {"standing", 1, 1, 0, 0, 0, {505, 571}, {"sprite_idle", "sprite_idle_hit"}},
        {"standing on the ceiling", -1, 0, 1, 0, 0, {505, 571}, {"sprite_idle", "sprite_idle_hit"}},
        {"walking", 1, 1, 0, 1, 0, {83, 653}, {"sprite_walk", "sprite_walk_hit"}},
        {"rising", 1, 0, 0, 0, -2, {530, 248}, {"sprite_jump", "sprite_jump_hit"}},
        {"rising towards the ceiling", -1, 0, 0, 0, 2, {530, 248}, {"sprite_jump", "sprite_jump_hit"}},
        {"falling", 1, 0, 0, 1, 2, {139, 130}, {"sprite_fall", "sprite_fall_hit"}},
        {"falling with the ceiling only below", 1, 0, 1, 0, 0, {139, 130}, {"sprite_fall", "sprite_fall_hit"}},
    };
    for (const auto& s : kStates) {
        for (const int hit : {0, 1}) {
            SCOPED_TRACE(std::string(s.state) + (hit ? ", hit" : ""));
            for (const int who : {level_->id, ghost}) {
                Set(who, "gravflip", s.gravflip);
                Set(who, "ondownwall", s.ondownwall);
                Set(who, "onupwall", s.onupwall);
                Set(who, "input_left", 0);
                Set(who, "input_right", s.walking);
                Set(who, "vsp", s.vsp);
                Set(who, "timer_hit", hit * 30);
            }
            level_->game.run(1);
            EXPECT_EQ(Get(level_->id, "sprite_index"), Get(level_->id, s.playerSprites[hit]));
            EXPECT_EQ(Get(ghost, "sprite_index"), s.ghostSprites[hit]);
        }
    }
    level_->Call("instance_destroy", {Num(ghost)});
}

// The canopy hangs 15 pixels above the body, or below it under reversed gravity, and uses the
// world 4 canopy there; the player and the ghost alike.
TEST_F(PlayerDrawingTest, TheCanopyHangsOnTheSideGravityPullsFrom) {
    const int ghost = MakeGhost(300, 100);
    Pause(true);
    const Value manager = level_->game.global("manager");
    const double world = level_->game.var(int(manager.Number()), "current_world").Number();
    for (const int who : {level_->id, ghost}) {
        Set(who, "gliding", 1);
        for (const double gravflip : {1.0, -1.0}) {
            for (const double inWorld : {0.0, 4.0}) {
                SCOPED_TRACE(std::to_string(who) + " gravflip " + std::to_string(gravflip) + " world " + std::to_string(inWorld));
                level_->Call("variable_instance_set", {manager, PlayerRoom::Text("current_world"), Num(inWorld)});
                Set(who, "gravflip", gravflip);
                const double x = Get(who, "draw_x"), y = Get(who, "draw_y");
                Quad canopy{};
                ASSERT_GE(QuadBatch(Frame(), x, y - 15 * gravflip, 16, 8, &canopy), 0);
                const Value uvs = level_->Call("sprite_get_uvs", {Num(inWorld == 4 ? kCanopyWorld4 : kCanopy), Num(0)});
                EXPECT_FLOAT_EQ(canopy.u, float(level_->Call("array_get", {uvs, Num(0)}).Number()));
                EXPECT_FLOAT_EQ(canopy.v, float(level_->Call("array_get", {uvs, Num(1)}).Number()));
            }
        }
        Set(who, "gliding", 0);
        Set(who, "gravflip", 1);
    }
    level_->Call("variable_instance_set", {manager, PlayerRoom::Text("current_world"), Num(world)});
    level_->Call("instance_destroy", {Num(ghost)});
}

// The body is drawn at the whole-pixel drawing position, mirrored to the facing, and the real
// position and plain scales and angle are back after the Draw.
TEST_F(PlayerDrawingTest, TheBodyIsDrawnAtTheDrawingPositionAndThePlaceIsRestored) {
    const int player = level_->id;
    Pause(true);
    const double x = Get(player, "x"), y = Get(player, "y");
    Set(player, "draw_x", x - 20);
    Set(player, "draw_y", y - 10);
    Set(player, "facing", -1);
    EXPECT_GE(QuadBatch(Frame(), x - 20, y - 10, 16, 24), 0);
    Set(player, "image_angle", 30);
    level_->game.run(1);
    EXPECT_EQ(Get(player, "x"), x);
    EXPECT_EQ(Get(player, "y"), y);
    EXPECT_EQ(Get(player, "image_xscale"), 1);
    EXPECT_EQ(Get(player, "image_yscale"), 1);
    EXPECT_EQ(Get(player, "image_angle"), 0);
    Set(player, "facing", 1);
}

// A ghost nobody feeds stands idle where it was made; fed, it stands at the floored position, its
// body drawn once a frame (in the playfield view alone); destroyed, it takes its aiming arrow along.
TEST_F(PlayerDrawingTest, TheGhostShowsWhatItIsFedAndLeavesNothingBehind) {
    const size_t indicators = level_->game.instances(kIndicator).size();
    const int ghost = MakeGhost(100.7, 50.2);
    EXPECT_EQ(level_->game.instances(kIndicator).size(), indicators + 1);
    level_->game.run(2);
    ASSERT_TRUE(level_->game.running());
    EXPECT_FALSE(level_->game.printed_error());
    EXPECT_EQ(Get(ghost, "sprite_index"), 505) << "idle";
    EXPECT_FLOAT_EQ(float(Get(ghost, "x")), 100.7f);
    EXPECT_EQ(Get(ghost, "draw_x"), 100);
    EXPECT_EQ(Get(ghost, "image_xscale"), 1);

    Set(ghost, "replay_x", 123.6);
    Set(ghost, "replay_y", 77.9);
    const std::vector<CapturedBatch> batches = Frame();
    EXPECT_FLOAT_EQ(float(Get(ghost, "x")), 123.6f);
    EXPECT_FLOAT_EQ(float(Get(ghost, "y")), 77.9f);
    int bodies = 0;
    for (const Quad& quad : Quads(batches)) bodies += Centred(quad, 123, 77, 16, 24);
    EXPECT_EQ(bodies, 1);

    level_->Call("instance_destroy", {Num(ghost)});
    level_->game.run(1);
    EXPECT_EQ(level_->game.instances(kIndicator).size(), indicators);
}

// Reviewed by eye: the player in the scarf skin standing, its scarf hanging behind it and waving,
// then running right with the scarf trailing to the left of the body.
TEST(PlayerScarfGoldenTest, TheScarfTrailsBehindThePlayer) {
    Level level("frame 30 hold D 40\n");
    ASSERT_TRUE(level.entered);
    level.Call("array_set", {level.game.global("savefile_global"), PlayerRoom::Num(1), PlayerRoom::Num(9)});
    const struct {
        const char* golden;
        int frames;
    } kShots[] = {{"game_player_scarf_standing", 20}, {"game_player_scarf_running", 20}};
    for (const auto& shot : kShots) {
        SCOPED_TRACE(shot.golden);
        level.game.run(shot.frames);
        level.Call("screen_save", {PlayerRoom::Text(std::string(shot.golden) + ".png")});
        testimage::Image image;
        ASSERT_TRUE(testimage::ReadPng(level.game.saveArea() + shot.golden + ".png", &image));
        EXPECT_TRUE(testimage::MatchesGolden(image, shot.golden));
    }
}

}  // namespace
