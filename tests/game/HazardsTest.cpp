// The hazards of the worlds as a player meets them: lava turrets and their balls, rising lava,
// saw blades, dark bubbles, spikes and blob blocks, most of them driven update by update in a
// small room of wall tiles, and the hand-made levels that hold them.
#include "game/NewSlotLevel.h"
#include "game/PlayerRoom.h"
#include "game/TileGrid.h"
#include "graphics/batch/VertexBatch.h"
#include "support/BatchCapture.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using harness::Value;

constexpr int kLavaBall = 134, kTurret = 442, kLava = 100, kRisingLava = 456, kFastRisingLava = 457;
constexpr int kWood = 6, kUpdraftUp = 516, kDarkBubble = 249, kLavaBubble = 68;
constexpr int kClosing = 429, kOpening = 339, kBallSprite = 382;
constexpr int kUpdate = 2, kEntityStep = 1;

// The wall cells of the test room, 16 pixels each: a floor, a wall on each side, the low ceiling
// of a cave on the left, a floating ledge, and a ceiling in the top-right corner.
const tilegrid::Grid kWalls = [] {
    const char* rows[] = {
        "0000000000000000XXXX", "0000000000000000000X", "0000000000000000000X", "X00000000000XXXX000X",
        "X0000000000000000000", "X0000000000000000000", "XXXXXXXXX0000000000X", "X000000000000000000X",
        "X000000000000000000X", "X000000000000000000X", "X000000000000000000X", "XXXXXXXXXXXXXXXXXXXX",
    };
    tilegrid::Grid grid;
    for (const char* row : rows) {
        grid.emplace_back();
        for (const char* c = row; *c; ++c) grid.back().push_back(*c == 'X' ? 1 : 0);
    }
    return grid;
}();

class HazardsTest : public SharedPlayerRoomTest {
protected:
    static PlayerRoom& R() { return *room_; }
    void SetUp() override {
        SharedPlayerRoomTest::SetUp();
        roomWalls_ = R().game.global("walls");
        R().SetGlobal("walls", tilegrid::Make(R().game, kWalls).Number());
    }
    void TearDown() override {
        R().Call("variable_global_set", {PlayerRoom::Text("walls"), roomWalls_});
        R().Call("layer_destroy", {R().Call("layer_get_id", {PlayerRoom::Text("Test_Walls")})});
        // A pool's bubbles go with it.
        for (int object : {kLavaBall, kTurret, kLava, kLavaBubble, kWood, kUpdraftUp, kDarkBubble}) Destroy(object);
        for (const char* name : {"obj_sawblade", "obj_blob_block"}) Destroy(Object(name));
    }
    static int Object(const char* name) { return int(R().Call("asset_get_index", {PlayerRoom::Text(name)}).Number()); }
    static void Destroy(int instance) { R().Call("instance_destroy", {PlayerRoom::Num(instance)}); }
    static bool Exists(int instance) { return R().Call("instance_exists", {PlayerRoom::Num(instance)}).Number() == 1; }
    // An instance placed as a room would place it, its creation code setting the variables given.
    static int Place(int object, double x, double y, const std::string& variables = "{}") {
        return int(R().Call("instance_create_layer", {PlayerRoom::Num(x), PlayerRoom::Num(y), PlayerRoom::Text("Objects_Middle"),
                                                      PlayerRoom::Num(object), R().Call("json_parse", {PlayerRoom::Text(variables)})})
                       .Number());
    }
    static int Ball(double x, double y, double hsp, double vsp) {
        const int ball = Place(kLavaBall, x, y);
        R().Set(ball, "hsp", hsp);
        R().Set(ball, "vsp", vsp);
        return ball;
    }
    // A rectangle of lava over the pixels given.
    static int LavaPool(double x, double y, double width, double height) {
        const int pool = Place(kLava, x, y);
        R().Set(pool, "image_xscale", width / 16);
        R().Set(pool, "image_yscale", height / 16);
        return pool;
    }
    static void Update(int instance) { R().CallAs(instance, "event_user", {PlayerRoom::Num(kUpdate)}); }
    static void Step(int instance) { R().CallAs(instance, "event_user", {PlayerRoom::Num(kEntityStep)}); }
    static double Get(int instance, const char* name) { return R().Get(instance, name); }

    Value roomWalls_;
};

TEST_F(HazardsTest, ATurretFiresOnTheUpdatesItsDelayGives) {
    const struct {
        const char* variables;
        std::vector<int> shots;
    } kClocks[] = {
        {"{}", {1, 121, 241}},
        {"{\"delay\": 30}", {31, 151, 271}},
        {"{\"delay\": -1}", {}},
        {"{\"delay\": 0.5}", {}},
    };
    for (const auto& c : kClocks) {
        SCOPED_TRACE(c.variables);
        const int turret = Place(kTurret, 100, 100, c.variables);
        std::vector<int> shots;
        for (int update = 1; update <= 280; ++update) {
            Update(turret);
            if (!R().game.instances(kLavaBall).empty()) shots.push_back(update);
            Destroy(kLavaBall);
        }
        EXPECT_EQ(shots, c.shots);
        Destroy(turret);
    }
}

TEST_F(HazardsTest, TheBallAppearsAtTheTurretsCentreWithItsSpeed) {
    const int turret = Place(kTurret, 96, 64, "{\"shoot_hsp\": 2, \"shoot_vsp\": -4}");
    Update(turret);
    const std::vector<int> balls = R().game.instances(kLavaBall);
    ASSERT_EQ(balls.size(), 1u);
    EXPECT_EQ(Get(balls[0], "x"), 104);
    EXPECT_EQ(Get(balls[0], "y"), 72);
    EXPECT_EQ(Get(balls[0], "hsp"), 2);
    EXPECT_EQ(Get(balls[0], "vsp"), -4);
    EXPECT_EQ(Get(balls[0], "layer"), R().Call("layer_get_id", {PlayerRoom::Text("Objects_Middle")}).Number());
}

// The pool fills the cave; the ball sinks slowly in it without reaching its floor.
TEST_F(HazardsTest, ABallInLavaLastsTenUpdatesAndThenFour) {
    LavaPool(16, 112, 128, 64);
    const int ball = Ball(80, 120, 0, 0);
    for (int update = 1; update <= 13; ++update) {
        Update(ball);
        ASSERT_TRUE(Exists(ball)) << update;
    }
    EXPECT_EQ(Get(ball, "timer_back_in_lava"), 3);
    Update(ball);
    EXPECT_FALSE(Exists(ball));
}

// The ball touches the cave's left wall and its ceiling at once.
TEST_F(HazardsTest, InLavaABallBouncesOffNeitherWallsNorCeilings) {
    for (const bool lava : {false, true}) {
        SCOPED_TRACE(lava ? "in lava" : "in the air");
        const int pool = lava ? LavaPool(16, 112, 128, 64) : 0;
        const int ball = Ball(20, 116, -2, -3);
        Update(ball);
        EXPECT_EQ(Get(ball, "hsp"), lava ? -2 : 2);
        EXPECT_NEAR(Get(ball, "vsp"), lava ? -2.8 : 2.8, 1e-9);
        EXPECT_EQ(Get(ball, "x"), lava ? 20 : 22) << "held by the wall, or away from it";
        Destroy(ball);
        if (lava) Destroy(pool);
    }
}

TEST_F(HazardsTest, ABallMovesByWholePixelsRoundedDown) {
    for (const double hsp : {0.5, -0.5}) {
        SCOPED_TRACE(hsp);
        const int ball = Ball(100, 130, hsp, 0);
        for (int update = 1; update <= 3; ++update) {
            Update(ball);
            EXPECT_EQ(Get(ball, "x"), hsp > 0 ? 100 : 100 - update);
        }
        Destroy(ball);
    }
}

TEST_F(HazardsTest, ABallFiredUpSlowsTurnsAndFallsAtFiveAtMost) {
    const int ball = Ball(176, 168, 0, -6);
    Update(ball);
    EXPECT_NEAR(Get(ball, "vsp"), -5.8, 1e-9);
    double fastest = 0, highest = 168;
    for (int update = 2; update <= 70; ++update) {
        Update(ball);
        fastest = std::max(fastest, Get(ball, "vsp"));
        highest = std::min(highest, Get(ball, "y"));
    }
    EXPECT_NEAR(fastest, 5, 1e-4) << "sums of 0.2 carry their rounding";
    EXPECT_LT(highest, 90);
    EXPECT_EQ(Get(ball, "y"), 172) << "resting on the floor";
}

TEST_F(HazardsTest, AnUpdraftLiftsABallBeforeGravity) {
    const int ball = Ball(176, 100, 0, 0);
    Place(kUpdraftUp, 168, 92);
    Update(ball);
    EXPECT_NEAR(Get(ball, "vsp"), -0.2, 1e-9);
    EXPECT_EQ(Get(ball, "hsp"), 0);
    EXPECT_EQ(Get(ball, "y"), 99);
}

TEST_F(HazardsTest, ABallSetsWoodAlightAndEndsThere) {
    const int wood = Place(kWood, 125, 122);
    const int ball = Ball(120, 130, 3, 0);
    Update(ball);
    EXPECT_FALSE(Exists(ball));
    EXPECT_EQ(Get(wood, "triggered"), 1);
}

// The first level is 640 by 360 pixels.
TEST_F(HazardsTest, ABallLeavesTheRoomOnlyBeyondItsMargin) {
    const struct {
        double x, y;
        bool gone;
    } kPlaces[] = {{672, 100, true}, {671, 100, false}, {-33, 100, true}, {-32, 100, false},
                   {100, 392, false}, {100, 393, true}, {100, -33, true}, {100, -32, false}};
    for (const auto& p : kPlaces) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const int ball = Ball(p.x, p.y, 0, 0);
        Update(ball);
        EXPECT_EQ(Exists(ball), !p.gone);
        Destroy(ball);
    }
}

TEST_F(HazardsTest, TheDeathRealmGivesTheBallItsOwnSpritesAndLight) {
    const Value manager = R().game.global("manager");
    const double world = R().game.var(int(manager.Number()), "current_world").Number();
    const struct {
        int world, normal, landed;
        double light;
    } kWorlds[] = {{4, 576, 435, 0 + 205 * 256 + 249 * 65536}, {2, 382, 166, 255 + 155 * 256 + 49 * 65536}};
    for (const auto& w : kWorlds) {
        SCOPED_TRACE(w.world);
        R().Set(int(manager.Number()), "current_world", w.world);
        const int ball = Ball(100, 130, 0, 0);
        EXPECT_EQ(Get(ball, "sprite_index"), w.normal);
        EXPECT_EQ(Get(ball, "sprite_normal"), w.normal);
        EXPECT_EQ(Get(ball, "sprite_landed"), w.landed);
        EXPECT_EQ(Get(ball, "mask_index"), 382);
        EXPECT_EQ(Get(ball, "light_color"), w.light);
        EXPECT_EQ(Get(ball, "light_sprite"), 177);
        Update(ball);
        EXPECT_EQ(Get(ball, "part_stream"), w.world == 4 ? 15 : 12) << "the trail's type, aimed in the update";
        Destroy(ball);
    }
    R().Set(int(manager.Number()), "current_world", world);
}

// A ball dropped onto the floor plays the landing once and holds the flying sprite's first frame.
TEST_F(HazardsTest, ALandingPlaysOnceAndReturnsToTheFlyingSprite) {
    const int ball = Ball(100, 172, -1, 4);
    Update(ball);
    EXPECT_EQ(Get(ball, "sprite_index"), 166);
    EXPECT_EQ(Get(ball, "_image_speed"), 2);
    for (int update = 0; update < 12; ++update) {
        Step(ball);
        Update(ball);
    }
    EXPECT_EQ(Get(ball, "sprite_index"), 382);
    EXPECT_EQ(Get(ball, "_image_speed"), 0);
    EXPECT_EQ(Get(ball, "_image_index"), 0);
    EXPECT_EQ(Get(ball, "y"), 172);
    EXPECT_EQ(Get(ball, "x"), 100 - 13) << "sliding along the floor";
}

TEST_F(HazardsTest, RisingLavaWaitsForItsDelayThenClimbs) {
    const struct {
        int object;
        const char* variables;
        int firstMove;
        double step;
    } kCases[] = {
        {kRisingLava, "{\"delay\": 60}", 61, 1},
        {kRisingLava, "{\"delay\": 0}", 1, 1},
        {kFastRisingLava, "{}", 61, 2},
        {kFastRisingLava, "{\"delay\": 0, \"spd\": 1.75}", 1, 1.75},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.variables);
        const int lava = Place(c.object, 400, 300, c.variables);
        int firstMove = 0;
        for (int update = 1; update <= c.firstMove && firstMove == 0; ++update) {
            Update(lava);
            if (Get(lava, "y") != 300) firstMove = update;
        }
        EXPECT_EQ(firstMove, c.firstMove);
        EXPECT_EQ(Get(lava, "y"), 300 - c.step);
        for (int update = 0; update < 3; ++update) Update(lava);
        EXPECT_EQ(Get(lava, "y"), 300 - 4 * c.step) << "four climbing updates";
        Destroy(lava);
    }
}

// The shared room has its own player.
TEST_F(HazardsTest, TheFastRisingLavaHoldsStillWhileThePlayerLooksAround) {
    const int player = R().game.instances(PlayerRoom::kPlayer).at(0);
    const int lava = Place(kFastRisingLava, 400, 300, "{\"delay\": 0}");
    const int plain = Place(kRisingLava, 400, 300, "{\"delay\": 0}");
    R().Set(player, "camera_mode", 1);
    for (int update = 0; update < 3; ++update) {
        Update(lava);
        Update(plain);
    }
    EXPECT_EQ(Get(lava, "y"), 300);
    EXPECT_EQ(Get(lava, "moving"), 0);
    EXPECT_EQ(Get(lava, "timer"), 3) << "the clock runs on";
    EXPECT_EQ(Get(plain, "y"), 297) << "the plain rising lava has no pause";
    R().Set(player, "camera_mode", 0);
    Update(lava);
    EXPECT_EQ(Get(lava, "y"), 298);
    EXPECT_EQ(Get(lava, "moving"), 1);
    Destroy(plain);
}

// The blade's mask is its 16-pixel square around its centre.
TEST_F(HazardsTest, ASawBladeCreepsAlongTheWalls) {
    const int blade = Place(Object("obj_sawblade"), 27, 168);
    const auto at = [&] { return std::to_string(int(Get(blade, "x"))) + "," + std::to_string(int(Get(blade, "y"))); };
    for (const char* expected : {"26,168", "25,168", "24,168"}) {
        Update(blade);
        EXPECT_EQ(at(), expected) << "left along the floor";
    }
    Update(blade);
    EXPECT_EQ(at(), "24,167") << "up the wall";
    EXPECT_EQ(Get(blade, "hsp"), 0);
    for (int update = 0; update < 47; ++update) Update(blade);
    EXPECT_EQ(at(), "24,120") << "under the cave's ceiling";
    Update(blade);
    EXPECT_EQ(at(), "25,120") << "right along the ceiling";
    EXPECT_EQ(Get(blade, "vsp"), 0);
    for (int update = 0; update < 127; ++update) Update(blade);
    EXPECT_EQ(at(), "152,120") << "at the ceiling's end";
    Update(blade);
    EXPECT_EQ(at(), "152,119") << "turned up round it";
    EXPECT_EQ(Get(blade, "hsp"), 0);
    EXPECT_EQ(Get(blade, "vsp"), -1);
}

TEST_F(HazardsTest, ASawBladeFallsOffALedgeInAnArc) {
    const int blade = Place(Object("obj_sawblade"), 186, 40);
    for (int update = 0; update < 2; ++update) Update(blade);
    EXPECT_EQ(Get(blade, "x"), 184);
    EXPECT_EQ(Get(blade, "vsp"), 0) << "still on the ledge";
    std::vector<double> speeds;
    for (int update = 1; update <= 10; ++update) {
        Update(blade);
        EXPECT_EQ(Get(blade, "x"), 184 - update);
        EXPECT_EQ(Get(blade, "hsp"), -1);
        speeds.push_back(Get(blade, "vsp"));
    }
    for (size_t i = 0; i < speeds.size(); ++i) EXPECT_NEAR(speeds[i], 0.2 * double(i + 1), 1e-9);
    EXPECT_GT(Get(blade, "y"), 40);
}

TEST_F(HazardsTest, ASawBladeAgainstAWallUnderACeilingStays) {
    const int blade = Place(Object("obj_sawblade"), 296, 24);
    R().Set(blade, "hsp", 1);
    R().Set(blade, "vsp", 0);
    for (int update = 0; update < 10; ++update) Update(blade);
    EXPECT_EQ(Get(blade, "x"), 296);
    EXPECT_EQ(Get(blade, "y"), 24);
    EXPECT_EQ(Get(blade, "hsp"), 1);
    EXPECT_EQ(Get(blade, "vsp"), 0);
}

// The light's pulse follows the game's tick: its period is 4 seconds, a quarter of it ahead by
// the offset of 2 periods.
TEST_F(HazardsTest, AnUntouchedBubbleRestsUnderAPulsingLight) {
    const int bubble = Place(kDarkBubble, 200, 100);
    EXPECT_EQ(Get(bubble, "sprite_forwards"), kClosing);
    EXPECT_EQ(Get(bubble, "sprite_backwards"), kOpening);
    const double tick = R().game.global("game_tick").Number();
    for (const auto& [at, scale] : {std::pair{60.0, 0.7}, {180.0, 0.3}, {0.0, 0.5}}) {
        R().SetGlobal("game_tick", at);
        Step(bubble);
        EXPECT_NEAR(Get(bubble, "light_x_scale"), scale, 1e-9) << at;
        EXPECT_EQ(Get(bubble, "_image_index"), 0);
    }
    R().SetGlobal("game_tick", tick);
    EXPECT_EQ(Get(bubble, "light_color"), 255 + 100 * 256 + 255 * 65536);
}

// As the player starts them: the closing at speed 2, the opening at speed 1, of 6 frames each.
TEST_F(HazardsTest, ABubblePlaysEachAnimationOnceAndHoldsItsLastFrame) {
    const struct {
        int sprite;
        double speed, step;
        int lastUpdate;  // the last update that advances the frame
    } kAnimations[] = {{kClosing, 2, 0.34, 17}, {kOpening, 1, 0.17, 35}};
    for (const auto& a : kAnimations) {
        SCOPED_TRACE(a.sprite);
        const int bubble = Place(kDarkBubble, 200, 100);
        R().Set(bubble, "sprite_index", a.sprite);
        R().Set(bubble, "_image_index", 0);
        R().Set(bubble, "_image_speed", a.speed);
        Step(bubble);
        EXPECT_NEAR(Get(bubble, "_image_index"), a.step, 1e-9);
        for (int update = 2; update <= a.lastUpdate + 10; ++update) Step(bubble);
        EXPECT_NEAR(Get(bubble, "_image_index"), a.step * a.lastUpdate, 1e-9);
        EXPECT_EQ(std::floor(Get(bubble, "_image_index")), 5) << "the last frame";
        EXPECT_EQ(Get(bubble, "_image_speed"), 0);
        EXPECT_EQ(Get(bubble, "sprite_index"), a.sprite);
        Destroy(bubble);
    }
}

TEST_F(HazardsTest, EachSpikeCarriesTheWayItsPointsFace) {
    const struct {
        const char* object;
        double angle;
    } kSpikes[] = {{"obj_spike_up", 90},          {"obj_spike_down", 270},       {"obj_spike_left", 180},
                   {"obj_spike_right", 0},        {"obj_spike_forest_down", 270}, {"obj_spike_forest_left", 180},
                   {"obj_spike_forest_right", 0}};
    for (const auto& s : kSpikes) {
        SCOPED_TRACE(s.object);
        const int spike = Place(Object(s.object), 200, 100);
        EXPECT_EQ(Get(spike, "spike_angle"), s.angle);
        EXPECT_EQ(R().Call("object_get_parent", {PlayerRoom::Num(Object(s.object))}).Number(), 83);
        Destroy(spike);
    }
}

// The frames of the blob block drawn around (300, 150) in each view, told apart by their texture
// corner: the ball's 8-pixel frames reach 4 pixels to each side of it.
TEST_F(HazardsTest, ABlobBlockDrawsOnlyInTheBlobViewWithItsOwnFrame) {
    const int block = Place(Object("obj_blob_block"), 300, 150);
    double shown[8];
    for (int view = 0; view < 8; ++view) shown[view] = R().Call("view_get_visible", {PlayerRoom::Num(view)}).Number();
    // The texture corners of the quads drawn at the block in one frame with only the view shown.
    const auto drawn = [&](int view) {
        for (int v = 0; v < 8; ++v) R().Call("view_set_visible", {PlayerRoom::Num(v), PlayerRoom::Num(v == view)});
        BatchCapture capture;
        R().game.run(1);
        std::set<std::pair<float, float>> corners;
        for (const CapturedBatch& batch : capture.Take()) {
            if (batch.format != VERTEX_FORMAT_TEXTURED) continue;
            for (int32_t i = 0; i < batch.count; ++i) {
                const VertexTextured vertex = batch.At<VertexTextured>(i);
                if (vertex.x == 296 && vertex.y == 146) corners.insert({vertex.u, vertex.v});
            }
        }
        return corners;
    };
    R().Set(block, "sprite_index", kBallSprite);
    R().Set(block, "_image_speed", 0);
    R().Set(block, "image_index", 3);
    R().Set(block, "_image_index", 2);
    for (const int view : {1, 3}) EXPECT_TRUE(drawn(view).empty()) << view;
    const auto second = drawn(6);
    EXPECT_EQ(second.size(), 1u);
    R().Set(block, "_image_index", 0);
    const auto first = drawn(6);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_NE(first, second) << "drawn at its own frame counter";
    R().Set(block, "sprite_index", -1);
    R().Set(block, "sprite_overwrite", -1);
    EXPECT_TRUE(drawn(6).empty());
    R().Set(block, "sprite_overwrite", kBallSprite);
    EXPECT_EQ(drawn(6), first) << "a one-shot sprite asked for";
    for (int view = 0; view < 8; ++view) R().Call("view_set_visible", {PlayerRoom::Num(view), PlayerRoom::Num(shown[view])});
}

// Runs single frames until the condition holds after one; the frames run, or -1.
template <class Condition>
int Until(PlayerRoom& room, Condition condition, int most) {
    for (int frames = 1; frames <= most; ++frames) {
        room.game.run(1);
        if (condition()) return frames;
    }
    return -1;
}

TEST(HazardsLevelTest, WithoutAPlayerTheFastRisingLavaClimbs) {
    PlayerRoom room;
    ASSERT_TRUE(room.Enter());
    for (const int player : room.game.instances(PlayerRoom::kPlayer)) room.Call("instance_destroy", {PlayerRoom::Num(player)});
    const int lava = int(room.Call("instance_create_layer", {PlayerRoom::Num(400), PlayerRoom::Num(300), PlayerRoom::Text("Objects_Middle"),
                                                              PlayerRoom::Num(kFastRisingLava),
                                                              room.Call("json_parse", {PlayerRoom::Text("{\"delay\": 0}")})})
                             .Number());
    room.CallAs(lava, "event_user", {PlayerRoom::Num(kUpdate)});
    EXPECT_EQ(room.Get(lava, "y"), 298);
    EXPECT_EQ(room.Get(lava, "moving"), 1);
}

// Room 66's turret fires down and to the left; room 63's six fire together every 75 updates. The
// room's first update runs before the level is handed over.
TEST(HazardsLevelTest, TheVolcanoTurretsFireAsTheirRoomsSetThem) {
    {
        Level level("", 66);
        ASSERT_TRUE(level.entered);
        const std::vector<int> balls = level.game.instances(kLavaBall);
        ASSERT_EQ(balls.size(), 1u);
        EXPECT_EQ(level.PlayerRoom::Get(balls[0], "hsp"), -3);
        EXPECT_EQ(level.PlayerRoom::Get(balls[0], "vsp"), 6);
    }
    Level level("", 63);
    ASSERT_TRUE(level.entered);
    std::set<int> seen;
    std::vector<std::pair<int, size_t>> volleys;
    const auto look = [&](int update) {
        size_t fresh = 0;
        for (const int ball : level.game.instances(kLavaBall)) fresh += seen.insert(ball).second;
        if (fresh) volleys.push_back({update, fresh});
    };
    look(1);
    for (int update = 2; update <= 151; ++update) {
        level.game.run(1);
        look(update);
    }
    EXPECT_EQ(volleys, (std::vector<std::pair<int, size_t>>{{1, 6}, {76, 6}, {151, 6}}));
}

// Reviewed by eye: the lava risen from below the floor and its turrets under it, its motes rising,
// the world's goal, and the wall of wood burnt down by the ledge turret's balls but for its last
// burning cells.
TEST(HazardsLevelTest, Room84sLavaClimbsAfterItsDelay) {
    Level level("", 84);
    ASSERT_TRUE(level.entered);
    const std::vector<int> lavas = level.game.instances(kFastRisingLava);
    ASSERT_EQ(lavas.size(), 1u);
    const int lava = lavas[0];
    const auto timer = [&] { return level.PlayerRoom::Get(lava, "timer"); };
    ASSERT_GT(Until(level, [&] { return timer() == 60; }, 100), 0);
    const double top = level.PlayerRoom::Get(lava, "y");
    level.game.run(4);
    EXPECT_EQ(timer(), 64);
    EXPECT_EQ(level.PlayerRoom::Get(lava, "y"), top - 7);
    EXPECT_EQ(level.PlayerRoom::Get(lava, "spd"), 1.75);
    level.game.run(200 - 64);
    level.Call("screen_save", {PlayerRoom::Text("room_84.png")});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(level.game.saveArea() + "room_84.png", &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_room_84_lava_rising"));
}

// Reviewed by eye: two blades in the cave on the left, one on its ceiling and one up its wall, one
// falling from the ledge and one on the room's ceiling.
TEST(HazardsLevelTest, Room86sBladesClimbAndRunAlongCeilings) {
    Level level("", 86);
    ASSERT_TRUE(level.entered);
    level.game.run(119);
    level.Call("screen_save", {PlayerRoom::Text("room_86.png")});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(level.game.saveArea() + "room_86.png", &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_room_86_saw_blades"));
}

// The player is put into the first bubble and left alone.
TEST(HazardsLevelTest, InRoom111ABubbleHoldsThePlayerNinetyTicks) {
    Level level("", 111);
    ASSERT_TRUE(level.entered);
    level.Hover(232, 232);
    ASSERT_EQ(Until(level, [&] { return level.Get("dark_bubbling") == 1; }, 1), 1);
    EXPECT_EQ(level.game.instances(PlayerRoom::kPlayer).size(), 1u);
    const int frames = Until(level, [&] { return level.game.global("death").Number() != 0; }, 120);
    EXPECT_EQ(frames, 91) << "held for 90 ticks, gone on the next";
}

// A player at rest on an upward spike dies; one moving straight up out of it lives.
TEST(HazardsLevelTest, AnUpwardSpikeSparesOnlyAPlayerLeavingIt) {
    for (const double vsp : {0.0, -2.0}) {
        SCOPED_TRACE(vsp);
        Level level;
        ASSERT_TRUE(level.entered);
        const int spike = int(level.Call("asset_get_index", {PlayerRoom::Text("obj_spike_up")}).Number());
        level.Thing(spike, 300, 150);
        level.Hover(300, 150, 0, vsp);
        level.game.run(1);
        EXPECT_EQ(level.game.global("death").Number() != 0, vsp == 0);
    }
}

// What the player meets by its own mask: a lava ball is deadly like the lava it comes from, a bubble
// holds the player weightless, and wood stands as a wall until it burns.
TEST(HazardsLevelTest, ALavaBallTouchingThePlayerKillsIt) {
    Level level;
    ASSERT_TRUE(level.entered);
    level.Hover(300, 150);
    level.Create(300, 150, kLavaBall, "Objects_Middle");
    level.game.run(1);
    EXPECT_NE(level.game.global("death").Number(), 0);
}

TEST(HazardsLevelTest, ABubbleTouchedByThePlayerHoldsIt) {
    constexpr int kBubble = 292;
    Level level;
    ASSERT_TRUE(level.entered);
    level.Hover(300, 150);
    level.Create(300, 150, kBubble, "Main");
    level.game.run(1);
    EXPECT_EQ(level.Get("bubbling"), 1);
}

TEST(HazardsLevelTest, ThePlayerStopsAtWood) {
    Level level;
    ASSERT_TRUE(level.entered);
    level.Hover(300, 150, 6);
    const double right = level.Get("bbox_right");
    const int wood = level.Create(right + 4, 140, kWood, "Objects_Middle");
    level.game.run(1);
    EXPECT_EQ(level.Get("bbox_right") + 1, level.PlayerRoom::Get(wood, "bbox_left"));
    EXPECT_EQ(level.Get("hsp"), 0);
    EXPECT_EQ(level.game.global("death").Number(), 0);
}

// Walking left from the spawn runs into the spikes behind it.
TEST(HazardsLevelTest, InRoom8RunningIntoTheSpikesCountsOneDeath) {
    NewSlotLevel level(8, "frame 5 hold A 120\n");
    ASSERT_TRUE(level.entered);
    const auto deaths = [&] { return level.Call("array_get", {level.game.global("savefile"), PlayerRoom::Num(3)}).Number(); };
    EXPECT_EQ(deaths(), 0);
    ASSERT_GT(FramesUntil(level, [&] { return level.Flag("death") != 0; }, 100), 0);
    level.game.run(20);
    EXPECT_EQ(deaths(), 1);
}

}  // namespace
