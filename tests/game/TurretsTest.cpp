// Arrow turrets and their arrows: the turret's clock, where each kind fires from and how, the sound
// that many shots share in one tick; the arrow's flight to the wall, through passable objects,
// across wrap zones and out of the room; and the forest level of seventeen turrets.
#include "game/PlayerRoom.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using harness::Value;

constexpr int kArrow = 49, kDeathArrow = 91, kPassable = 82, kScreenWrap = 277;
constexpr int kTurret = 443, kForestDown = 444, kForestUp = 445, kForestLeft = 446, kForestRight = 447;
constexpr int kDeathDown = 448, kDeathUp = 449, kDeathLeft = 450, kDeathRight = 451;
constexpr int kShootSound = 4, kBand = 134;
constexpr int kTurrets = 40;

class TurretsTest : public SharedPlayerRoomTest {
protected:
    static PlayerRoom& Room() { return *room_; }
    void TearDown() override {
        for (int object : {kTurret, kArrow, kDeathArrow, kPassable, kScreenWrap}) Destroy(object);
        Room().Call("scr_reset_sound_globals");
    }
    static void Destroy(int instance) { Room().Call("instance_destroy", {PlayerRoom::Num(instance)}); }
    // A turret placed by a room whose creation code set the variables given.
    static int Turret(int object, double x, double y, const std::string& variables = "{}") {
        return int(Room().Call("instance_create_layer", {PlayerRoom::Num(x), PlayerRoom::Num(y), PlayerRoom::Text("Main"),
                                                         PlayerRoom::Num(object), Room().Call("json_parse", {PlayerRoom::Text(variables)})})
                       .Number());
    }
    static void Update(int instance) { Room().CallAs(instance, "event_user", {PlayerRoom::Num(2)}); }
    static std::vector<int> Arrows() {
        std::vector<int> all = Room().game.instances(kArrow);
        for (int id : Room().game.instances(kDeathArrow)) all.push_back(id);
        return all;
    }
    static int Arrow(double x, double y, double hsp, double vsp, double angle = 0) {
        const int arrow = Room().Create(x, y, kArrow, "Main");
        Room().Set(arrow, "hsp", hsp);
        Room().Set(arrow, "vsp", vsp);
        Room().Set(arrow, "image_angle", angle);
        return arrow;
    }
    static bool Exists(int instance) { return Room().Call("instance_exists", {PlayerRoom::Num(instance)}).Number() == 1; }
    // A rectangle of the object over the cells given, its mask a 16-pixel square stretched.
    static int Block(int object, double x, double y, double width, double height) {
        const int block = Room().Create(x, y, object, "Main");
        Room().Set(block, "mask_index", kBand);
        Room().Set(block, "image_xscale", width / 16);
        Room().Set(block, "image_yscale", height / 16);
        return block;
    }
    static double Get(int instance, const char* name) { return Room().Get(instance, name); }
};

TEST_F(TurretsTest, TheClockFiresOnTheUpdatesItsDelayGives) {
    const struct {
        const char* variables;
        std::vector<int> shots;
    } kClocks[] = {
        {"{}", {1, 121, 241}},
        {"{\"delay\": 60}", {61, 181}},
        {"{\"shoot_interval\": 60, \"delay\": 0}", {1, 61, 121, 181, 241}},
        {"{\"delay\": -1}", {}},
        {"{\"delay\": 0.5}", {}},
    };
    for (const auto& c : kClocks) {
        SCOPED_TRACE(c.variables);
        const int turret = Turret(kForestRight, 200, 100, c.variables);
        std::vector<int> shots;
        for (int update = 1; update <= 250; ++update) {
            const size_t before = Arrows().size();
            Update(turret);
            if (Arrows().size() > before) shots.push_back(update);
        }
        EXPECT_EQ(shots, c.shots);
        Destroy(turret);
        Destroy(kArrow);
    }
}

// A 16 by 16 turret at (200, 100), with its first shot.
TEST_F(TurretsTest, EachKindFiresItsArrowFromItsMuzzle) {
    const struct {
        const char* what;
        int turret, arrow;
        double x, y, hsp, vsp, angle;
    } kKinds[] = {
        {"the parent", kTurret, kArrow, 216, 116, 4, 0, 0},
        {"forest down", kForestDown, kArrow, 208, 116, 0, 4, 270},
        {"forest up", kForestUp, kArrow, 208, 100, 0, -4, 90},
        {"forest left", kForestLeft, kArrow, 200, 108, -4, 0, 180},
        {"forest right", kForestRight, kArrow, 216, 108, 4, 0, 0},
        {"death down", kDeathDown, kDeathArrow, 208, 116, 0, 4, 270},
        {"death up", kDeathUp, kDeathArrow, 208, 100, 0, -4, 90},
        {"death left", kDeathLeft, kDeathArrow, 200, 108, -4, 0, 180},
        {"death right", kDeathRight, kDeathArrow, 216, 108, 4, 0, 0},
    };
    for (const auto& k : kKinds) {
        SCOPED_TRACE(k.what);
        const int turret = Turret(k.turret, 200, 100);
        Update(turret);
        const std::vector<int> arrows = Arrows();
        ASSERT_EQ(arrows.size(), 1u);
        const int arrow = arrows[0];
        EXPECT_EQ(Room().game.instances(k.arrow), std::vector<int>{arrow});
        EXPECT_EQ(Get(arrow, "x"), k.x);
        EXPECT_EQ(Get(arrow, "y"), k.y);
        EXPECT_EQ(Get(arrow, "hsp"), k.hsp);
        EXPECT_EQ(Get(arrow, "vsp"), k.vsp);
        EXPECT_EQ(Get(arrow, "image_angle"), k.angle);
        EXPECT_EQ(Get(arrow, "depth"), Get(turret, "depth") + 50) << "behind the turret";
        EXPECT_EQ(Get(turret, "timer"), 1);
        Destroy(turret);
        Destroy(arrow);
    }
}

// The voice ids handed out count the plays: no other sound plays between two frames.
TEST_F(TurretsTest, ShotsInOneTickPlayTheirSoundOnce) {
    const auto play = [] {
        return Room().Call("audio_play_sound", {PlayerRoom::Num(kShootSound), PlayerRoom::Num(100), PlayerRoom::Num(0)}).Number();
    };
    const std::vector<int> turrets = {Turret(kForestUp, 100, 200), Turret(kForestDown, 140, 100), Turret(kDeathLeft, 300, 150)};
    double before = play();
    for (int turret : turrets) Update(turret);
    EXPECT_EQ(Arrows().size(), 3u);
    EXPECT_EQ(play() - before - 1, 1);
    // The manager's next tick clears the flag.
    Room().Call("scr_reset_sound_globals");
    before = play();
    Arrow(300, 200, 0, 0);
    EXPECT_EQ(play() - before - 1, 1);
    Room().Call("audio_stop_all");
}

// The first level's right wall starts at x = 624; an arrow reaches 4 pixels in front of its origin.
TEST_F(TurretsTest, AnArrowBreaksInTheTickBeforeItWouldTouchAWall) {
    const int arrow = Arrow(606, 200, 4, 0);
    for (double x : {610, 614, 618}) {
        Update(arrow);
        ASSERT_TRUE(Exists(arrow));
        EXPECT_EQ(Get(arrow, "x"), x);
    }
    Update(arrow);
    EXPECT_FALSE(Exists(arrow));
    EXPECT_EQ(Room().game.global("play_arrowhit").Number(), 1);
    EXPECT_EQ(Get(arrow, "x"), 619) << "moved up to the wall before it broke";
}

TEST_F(TurretsTest, AnArrowFliesThroughAWallWhereAPassableObjectLies) {
    Block(kPassable, 608, 192, 32, 16);
    const int arrow = Arrow(618, 200, 4, 0);
    Update(arrow);
    ASSERT_TRUE(Exists(arrow));
    EXPECT_EQ(Get(arrow, "x"), 622);
}

// The wrap span is the view's size from the room's origin: 656 by 376 with the margins.
TEST_F(TurretsTest, AWrapZoneFoldsAnArrowAcrossTheView) {
    Block(kScreenWrap, 640, 96, 16, 16);
    const int arrow = Arrow(644, 100, 4, 0);
    Update(arrow);
    ASSERT_TRUE(Exists(arrow));
    EXPECT_EQ(Get(arrow, "x"), -8);
    EXPECT_EQ(Get(arrow, "y"), 100);
}

// The first level is 640 by 360.
TEST_F(TurretsTest, AnArrowLeavesTheRoomOnlyWellPastItsEdges) {
    const struct {
        const char* what;
        double x, y;
        bool stays;
    } kPlaces[] = {
        {"32 pixels right of the room", 672, 100, false},
        {"just short of that", 671.5, 100, true},
        {"32 pixels below the room", 300, 392, true},
        {"farther below", 300, 392.5, false},
        {"32 pixels left of the room", -32, 100, true},
        {"farther left", -32.5, 100, false},
        {"32 pixels above the room", 300, -32, true},
        {"farther above", 300, -32.5, false},
    };
    for (const auto& p : kPlaces) {
        SCOPED_TRACE(p.what);
        const int arrow = Arrow(p.x, p.y, 0, 0);
        Update(arrow);
        EXPECT_EQ(Exists(arrow), p.stays);
        Destroy(arrow);
    }
}

// The turrets of the forest level shoot every 60 ticks from their first update, the room's first
// tick; each arrow is seen, on its last tick, one move short of a wall.
TEST(TurretLevelTest, SeventeenTurretsShootEverySixtyTicksAndEveryArrowEndsOnAWall) {
    Level level({}, kTurrets);
    ASSERT_TRUE(level.entered);
    std::map<int, int> born;  // arrow to the tick it was first seen
    std::map<int, bool> nextHitsWall;
    std::set<int> ended;
    const auto look = [&](int tick) {
        std::set<int> alive;
        for (int arrow : level.game.instances(kArrow)) {
            alive.insert(arrow);
            born.emplace(arrow, tick);
            const double x = level.PlayerRoom::Get(arrow, "x") + level.PlayerRoom::Get(arrow, "hsp");
            const double y = level.PlayerRoom::Get(arrow, "y") + level.PlayerRoom::Get(arrow, "vsp");
            nextHitsWall[arrow] = level.CallAs(arrow, "scr_has_collision", {PlayerRoom::Num(x), PlayerRoom::Num(y)}).Number() == 1;
        }
        for (const auto& [arrow, tick] : born) {
            if (!alive.count(arrow)) ended.insert(arrow);
        }
    };
    look(1);
    for (int tick = 2; tick <= 150; ++tick) {
        level.game.run(1);
        look(tick);
    }
    std::map<int, int> shots;  // tick to arrows born on it
    for (const auto& [arrow, tick] : born) ++shots[tick];
    EXPECT_EQ(shots, (std::map<int, int>{{1, 17}, {61, 17}, {121, 17}}));
    for (const auto& [arrow, tick] : born) {
        if (tick == 1) {
            EXPECT_TRUE(ended.count(arrow)) << "the first volley has ended, arrow " << arrow;
        }
    }
    for (int arrow : ended) EXPECT_TRUE(nextHitsWall[arrow]) << "arrow " << arrow;
    EXPECT_EQ(level.game.global("death").Number(), 0) << "no arrow crosses the player's spot";
}

TEST(TurretLevelTest, TheTurretLevelWithArrowsInFlight) {
    Level level({}, kTurrets);
    ASSERT_TRUE(level.entered);
    level.game.run(30);
    level.Call("screen_save", {PlayerRoom::Text("turrets.png")});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(level.game.saveArea() + "turrets.png", &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_room_40_arrows"));
}

}  // namespace
