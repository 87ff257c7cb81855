// Debris and the blocks that change a level: the bursts of breakable blocks and of a shattered
// potion, the debris queue's cap, how pieces fall, bounce, fade and die; crumbling and regrowing
// blocks and their markers; gates opening as a wave from a switch; and burning wood.
#include "game/PlayerRoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using harness::Value;

// Drives debris and changing blocks by raising their events by hand, so a test decides exactly how
// many updates an instance gets. Instances are made in a room shared by the suite, their variables
// set, the event raised through User, and the outcome read back with Get, Exists or Instances.
// Gate tests go through OpenTicks, which updates all gate blocks together, and Plays counts the
// sounds a step starts. Since the room outlives a test, whatever TearDown does not remove must be
// destroyed by the test itself.
constexpr int kDirt = 580, kCrumble = 589, kRegrow = 225, kRegrow3 = 339, kMarker = 97, kMarker3 = 207;
constexpr int kFragment = 145, kDirtPiece = 124, kStone = 17, kSkull = 138, kPotion = 353;
constexpr int kGateBlock = 193, kOpening = 14, kSwitch = 176, kWood = 6;

class DebrisAndBlocksTest : public SharedPlayerRoomTest {
protected:
    static PlayerRoom& Room() { return *room_; }
    // Passing an object number destroys all its instances. The queue is emptied after the pieces
    // are gone, so that the next test does not find their ids in it, and the cap and globals
    // return to the values other tests rely on. Gate, dirt and regrowing blocks are not in the
    // list, so tests that leave one standing must destroy it.
    void TearDown() override {
        for (int object : {kFragment, kSkull, 327, kMarker, kMarker3, kOpening, kSwitch, kWood, PlayerRoom::kPlayer}) {
            Room().Call("instance_destroy", {PlayerRoom::Num(object)});
        }
        Room().Call("ds_queue_clear", {Room().Call("variable_global_get", {PlayerRoom::Text("queue_fragments")})});
        Room().SetGlobal("queue_fragments_size", 100);
        Room().SetGlobal("grav", 1);
        Room().SetGlobal("death", 0);
    }
    // The JSON variables are assigned before the Create event runs, so a gate block can already
    // read first and gate_id there. Values written with Set arrive after Create.
    static int Make(int object, double x, double y, const std::string& variables = "{}") {
        return int(Room().Call("instance_create_layer", {PlayerRoom::Num(x), PlayerRoom::Num(y), PlayerRoom::Text("Main"),
                                                         PlayerRoom::Num(object), Room().Call("json_parse", {PlayerRoom::Text(variables)})})
                       .Number());
    }
    // Runs the Destroy event too, which is what makes blocks burst. Tests that want a silent
    // removal call instance_destroy with a second argument of 0.
    static void Destroy(int instance) { Room().Call("instance_destroy", {PlayerRoom::Num(instance)}); }
    static bool Exists(int instance) { return Room().Call("instance_exists", {PlayerRoom::Num(instance)}).Number() == 1; }
    static void User(int instance, int event) { Room().CallAs(instance, "event_user", {PlayerRoom::Num(event)}); }
    static double Get(int instance, const char* name) { return Room().Get(instance, name); }
    static void Set(int instance, const char* name, double value) { Room().Set(instance, name, value); }
    static bool Blocked(int instance, double x, double y) {
        return Room().CallAs(instance, "scr_has_collision", {PlayerRoom::Num(x), PlayerRoom::Num(y)}).Number() >= 0.5;
    }
    static std::vector<int> Instances(int object) { return Room().game.instances(object); }
    static double Speed(int piece) { return std::hypot(Get(piece, "hsp"), Get(piece, "vsp")); }
    // The angle runs counter-clockwise from the right, from 0 up to 360. Screen y grows downwards,
    // hence the minus: vsp -3 gives 90, straight up, and vsp 3 gives -90, which becomes 270.
    static double Direction(int piece) {
        const double d = std::atan2(-Get(piece, "vsp"), Get(piece, "hsp")) * 180 / M_PI;
        return d < 0 ? d + 360 : d;
    }
    // The manager's pass: every gate block's update in instance order, once a tick.
    static std::vector<int> OpenTicks(const std::vector<int>& blocks, int ticks) {
        // A block that is still there after the last tick keeps -1, so callers check for a
        // positive tick before they subtract.
        std::vector<int> opened(blocks.size(), -1);
        for (int tick = 1; tick <= ticks; ++tick) {
            // The list is read anew on each tick, so blocks that have opened drop out of the pass.
            // Blocks the caller did not name are updated as well.
            for (int block : Room().game.instances(kGateBlock)) Room().CallAs(block, "event_user", {PlayerRoom::Num(2)});
            for (size_t i = 0; i < blocks.size(); ++i) {
                if (opened[i] < 0 && Room().Call("instance_exists", {PlayerRoom::Num(blocks[i])}).Number() != 1) opened[i] = tick;
            }
        }
        return opened;
    }
    // Voice ids count the plays: the sounds started between two calls.
    static double Voice() {
        return Room().Call("audio_play_sound", {PlayerRoom::Num(0), PlayerRoom::Num(100), PlayerRoom::Num(0)}).Number();
    }
    // Each probe uses up a voice id itself, which is why one is subtracted. If the first probe
    // gets 500 and the body plays one sound, the second gets 502, and 502 - 500 - 1 = 1.
    template <class Body>
    static int Plays(Body&& body) {
        const double before = Voice();
        body();
        return int(Voice() - before - 1);
    }
    // A piece in free air at rest, without gravity unless asked.
    static int Piece(int object, double x, double y, double gravity = 0) {
        const int piece = Make(object, x, y);
        Set(piece, "grav", gravity);
        return piece;
    }
};

TEST_F(DebrisAndBlocksTest, BlocksBurstIntoTheirPieces) {
    // A sprite or marker of -1 means there is nothing to check. Broken blocks throw their pieces
    // upwards, between 30 and 150 degrees, at speed 3 to 5. A block crumbled by time drops them
    // slowly downwards, from 8 pixels lower.
    const struct {
        const char* what;
        int block, piece, count, sprite;
        bool timed;
        double speedMin, speedMax, directionMin, directionMax, below;
        int marker;
    } kBursts[] = {
        {"dirt", kDirt, kDirtPiece, 3, 599, false, 3, 5, 30, 150, 0, -1},
        {"crumbled by time", kCrumble, kDirtPiece, 3, 292, true, 1, 2, 180, 360, 8, -1},
        {"crumble broken", kCrumble, kDirtPiece, 3, 292, false, 3, 5, 30, 150, 0, -1},
        {"regrowing", kRegrow, kStone, 4, -1, false, 3, 5, 30, 150, 0, kMarker},
        {"regrowing 3", kRegrow3, kStone, 4, -1, false, 3, 5, 30, 150, 0, kMarker3},
    };
    for (const auto& b : kBursts) {
        SCOPED_TRACE(b.what);
        const int block = Make(b.block, 300, 100);
        // Must be set before the block is destroyed, because the burst happens during that call.
        if (b.timed) Set(block, "death_to_time", 1);
        Destroy(block);
        const std::vector<int> pieces = Instances(b.piece);
        ASSERT_EQ(int(pieces.size()), b.count);
        for (int piece : pieces) {
            if (b.sprite >= 0) {
                EXPECT_EQ(Get(piece, "sprite_index"), b.sprite);
            }
            EXPECT_EQ(Get(piece, "y"), 100 + b.below);
            // Speed and angle are worked out again from hsp and vsp, so a tiny tolerance absorbs
            // the rounding at the ends of the range.
            EXPECT_GE(Speed(piece), b.speedMin - 1e-9);
            EXPECT_LE(Speed(piece), b.speedMax + 1e-9);
            EXPECT_GE(Direction(piece), b.directionMin - 1e-9);
            EXPECT_LE(Direction(piece), b.directionMax + 1e-9);
            // Three of the rows share one piece object, so pieces left over would spoil the next
            // row's count.
            Destroy(piece);
        }
        if (b.marker >= 0) {
            const std::vector<int> markers = Instances(b.marker);
            ASSERT_EQ(markers.size(), 1u);
            EXPECT_EQ(Room().Call("layer_get_name", {PlayerRoom::Num(Get(markers[0], "layer"))}).Text(), "Objects_Back");
        }
    }
}

TEST_F(DebrisAndBlocksTest, ARegrowingBlockInTheDeathRealmBurstsIntoSkulls) {
    const Value manager = Room().Call("variable_global_get", {PlayerRoom::Text("manager")});
    const int managerId = int(manager.Number());
    const double world = Get(managerId, "current_world");
    Set(managerId, "current_world", 4);
    Destroy(Make(kRegrow, 300, 100));
    // The manager belongs to the shared room and TearDown does not reset its world, so the old
    // value is put back here.
    Set(managerId, "current_world", world);
    EXPECT_EQ(Instances(kSkull).size(), 4u);
    EXPECT_TRUE(Instances(kStone).empty());
}

// A full queue of 100 takes its three oldest off for a burst of 3; the dead oldest finds nothing.
TEST_F(DebrisAndBlocksTest, TheQueueLetsItsOldestPiecesFade) {
    const int big = Make(kDirt, 300, 100);
    // One burst of 100 fills the queue to its cap, so the next burst has to push pieces out.
    Set(big, "amount_fragments", 100);
    Destroy(big);
    const std::vector<int> first = Instances(kDirtPiece);
    ASSERT_EQ(first.size(), 100u);
    // Its place in the queue stays taken although the piece is gone.
    Destroy(first[0]);
    Destroy(Make(kDirt, 300, 100));
    // The burst of three takes off entries 0, 1 and 2. Entry 0 is already dead, so just 1 and 2
    // start to fade and no further piece is taken in its stead.
    for (size_t i = 1; i < first.size(); ++i) EXPECT_EQ(Get(first[i], "despawn"), i <= 2 ? 1 : 0) << i;
    for (int piece : Instances(kDirtPiece)) Destroy(piece);
}

TEST_F(DebrisAndBlocksTest, AShatteredPotionLeavesFourGlassPieces) {
    const int potion = Make(kPotion, 300, 100);
    Set(potion, "explosion", 1);
    Destroy(potion);
    std::vector<double> frames;
    for (int piece : Instances(kFragment)) {
        // Keeps pieces whose own object is obj_fragment, so other debris listed under kFragment
        // does not count. The four must show frames 0 to 3, one each.
        if (Room().Call("object_get_name", {PlayerRoom::Num(Get(piece, "object_index"))}).Text() == "obj_fragment") {
            frames.push_back(Get(piece, "image_index"));
        }
    }
    EXPECT_EQ(frames, (std::vector<double>{0, 1, 2, 3}));
}

// On a dirt block as the floor: how each kind lands, and how both meet a wall.
TEST_F(DebrisAndBlocksTest, PiecesLandAndBounceOffWalls) {
    const int floor = Make(kDirt, 300, 200);
    const struct {
        const char* what;
        int object;
        double vsp, after;
        bool spins;
    } kLandings[] = {
        {"fragment at 5", kFragment, 5, 0, false},
        {"skull at 6", kSkull, 6, -3, true},
        {"skull at 3", kSkull, 3, -1, true},
        {"skull at 1.5", kSkull, 1.5, 0, false},
    };
    for (const auto& l : kLandings) {
        SCOPED_TRACE(l.what);
        const int piece = Piece(l.object, 308, 150);
        // Moves down a pixel at a time until the next one is blocked. The piece then rests just
        // above the floor whatever its mask, and a single update is enough to land it.
        double y = 150;
        while (!Blocked(piece, 308, y + 1)) ++y;
        Set(piece, "y", y);
        Set(piece, "vsp", l.vsp);
        // Starts with a spin, so the check can tell a piece that came to rest, whose spin is
        // cleared, from one that bounced and keeps turning.
        Set(piece, "rot_spd", 3);
        User(piece, 2);
        EXPECT_EQ(Get(piece, "vsp"), l.after);
        EXPECT_EQ(Get(piece, "rot_spd") != 0, l.spins);
        Destroy(piece);
    }
    // From hsp 4 a fragment comes back at half its speed and a skull at three quarters. The piece
    // is walked right at y = 208, within the block's height, until it stands against the side.
    for (const auto& [object, after] : {std::pair{kFragment, -2.0}, {kSkull, -3.0}}) {
        const int piece = Piece(object, 250, 208);
        double x = 250;
        while (!Blocked(piece, x + 1, 208)) ++x;
        Set(piece, "x", x);
        Set(piece, "hsp", 4);
        User(piece, 2);
        EXPECT_EQ(Get(piece, "hsp"), after) << object;
        Destroy(piece);
    }
    Destroy(floor);
}

TEST_F(DebrisAndBlocksTest, AFadingPieceSinksThroughAWallAndIsGoneOnItsSixteenthTick) {
    const int wall = Make(kDirt, 300, 200);
    // Starts inside the wall, where a piece that still collided could not sink.
    const int piece = Piece(kFragment, 308, 204);
    Set(piece, "despawn", 1);
    User(piece, 2);
    // Piece set its gravity to 0, yet the fading piece gains 0.25 in a tick and moves by the new
    // speed at once.
    EXPECT_EQ(Get(piece, "vsp"), 0.25);
    EXPECT_EQ(Get(piece, "y"), 204.25);
    for (int tick = 2; tick < 16; ++tick) User(piece, 2);
    EXPECT_TRUE(Exists(piece));
    // Each tick takes a sixteenth off the scale: after 15 ticks 1 - 15 / 16 = 0.0625 is left, and
    // the sixteenth brings it to nothing.
    EXPECT_EQ(Get(piece, "image_xscale"), 0.0625);
    User(piece, 2);
    EXPECT_FALSE(Exists(piece));
    Destroy(wall);
}

TEST_F(DebrisAndBlocksTest, PiecesLeaveOnlyWellPastTheRoomsSidesAndFloor) {
    // The shared room's size.
    constexpr double roomWidth = 640, roomHeight = 360;
    // The limits are not alike on all sides. On the left -32 still stays, on the right 640 + 32 =
    // 672 is already gone, and below 360 + 32 = 392 stays while 393 goes. Far above the room a
    // piece is kept, since it can still fall back.
    const struct {
        double x, y;
        bool stays;
    } kPlaces[] = {{-32, 100, true}, {-33, 100, false}, {roomWidth + 32, 100, false}, {100, roomHeight + 32, true},
                   {100, roomHeight + 33, false}, {100, -500, true}};
    for (const auto& p : kPlaces) {
        const int piece = Piece(kFragment, p.x, p.y);
        User(piece, 2);
        EXPECT_EQ(Exists(piece), p.stays) << p.x << ", " << p.y;
        Destroy(piece);
    }
}

TEST_F(DebrisAndBlocksTest, LavaTakesEvenAFadingPiece) {
    const int lava = Make(100, 300, 100);
    Set(lava, "mask_index", 763);
    const int piece = Piece(kFragment, 308, 108);
    // A fading piece ignores walls and would last sixteen ticks, so its end after a single update
    // must come from the lava.
    Set(piece, "despawn", 1);
    User(piece, 2);
    EXPECT_FALSE(Exists(piece));
    Destroy(lava);
}

TEST_F(DebrisAndBlocksTest, HalfGravityHalvesTheFallOfFlyingPiecesOnly) {
    Room().SetGlobal("grav", 0.5);
    // Both have gravity 0.2. The flying piece gains 0.2 * 0.5 = 0.1, while the fading one gains
    // the full 0.2 whatever the global says.
    const int flying = Piece(kFragment, 100, 100, 0.2), fading = Piece(kFragment, 200, 100, 0.2);
    Set(fading, "despawn", 1);
    User(flying, 2);
    User(fading, 2);
    EXPECT_DOUBLE_EQ(Get(flying, "vsp"), 0.1);
    EXPECT_DOUBLE_EQ(Get(fading, "vsp"), 0.2);
}

// The player stands on the block when the block moved a pixel up meets it.
TEST_F(DebrisAndBlocksTest, ACrumblingBlockFallsThirtyOneTicksAfterItIsStoodOn) {
    const int block = Make(kCrumble, 300, 200);
    const int player = Room().Create(308, 100);
    double y = 100;
    // Asks whether the block, moved up to y = 199, would meet the player, and lowers the player
    // until it does. This finds the standing height without relying on the size of the player's
    // mask.
    while (Room().CallAs(block, "place_meeting", {PlayerRoom::Num(300), PlayerRoom::Num(199), PlayerRoom::Num(290)}).Number() < 0.5) {
        Set(player, "y", ++y);
    }
    // From the side it stays.
    Set(player, "x", 250);
    for (int tick = 0; tick < 5; ++tick) User(block, 2);
    EXPECT_EQ(Get(block, "triggered"), 0);
    Set(player, "x", 308);
    // The update that notices the player starts the countdown and plays one sound.
    EXPECT_EQ(Plays([&] { User(block, 2); }), 1);
    EXPECT_EQ(Get(block, "triggered"), 1);
    // The player is removed to show that the countdown runs on once triggered.
    Destroy(player);
    // Thirty updates leave the block standing and the next one, the thirty-first, destroys it.
    for (int tick = 1; tick < 31; ++tick) User(block, 2);
    ASSERT_TRUE(Exists(block));
    User(block, 2);
    EXPECT_FALSE(Exists(block));
    for (int piece : Instances(kDirtPiece)) {
        // 200 + 8 is the start height of a block crumbled by time, which shows that the timer
        // destroyed it and not a blow.
        EXPECT_EQ(Get(piece, "y"), 208);
        Destroy(piece);
    }
}

TEST_F(DebrisAndBlocksTest, ARegrowingBlockGrowsOnceAndHoldsItsLastFrame) {
    const int block = Make(kRegrow, 300, 100);
    // Growth is driven by user event 1, not by event 2 as in most tests here. Eleven steps still
    // run at speed 2; the twelfth stops the animation on frame 3.
    for (int step = 1; step < 12; ++step) User(block, 1);
    EXPECT_EQ(Get(block, "_image_speed"), 2);
    User(block, 1);
    EXPECT_EQ(Get(block, "_image_speed"), 0);
    EXPECT_EQ(Get(block, "_image_index"), 3);
    Destroy(block);
    // Destroying the block left stones and a marker. The marker is removed by TearDown, the stones
    // here.
    for (int piece : Instances(kStone)) Destroy(piece);
}

TEST_F(DebrisAndBlocksTest, AMarkerBringsItsBlockBackInItsHundredAndEightiethUpdate) {
    const struct {
        int marker, block;
        const char* layer;
    } kMarkers[] = {{kMarker, kRegrow, "Objects_Middle"}, {kMarker3, kRegrow3, "Objects_Back"}};
    for (const auto& m : kMarkers) {
        const int marker = Make(m.marker, 400, 100);
        // After 179 updates the marker is still waiting and no block exists. The next update swaps
        // one for the other and plays a single sound.
        for (int update = 1; update < 180; ++update) User(marker, 2);
        EXPECT_TRUE(Exists(marker));
        EXPECT_TRUE(Instances(m.block).empty());
        EXPECT_EQ(Plays([&] { User(marker, 2); }), 1);
        EXPECT_FALSE(Exists(marker));
        const std::vector<int> blocks = Instances(m.block);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(Room().Call("layer_get_name", {PlayerRoom::Num(Get(blocks[0], "layer"))}).Text(), m.layer);
        // The 0 skips the Destroy event, so the block leaves no stones and no new marker behind.
        Room().Call("instance_destroy", {PlayerRoom::Num(blocks[0]), PlayerRoom::Num(0)});
    }
}

TEST_F(DebrisAndBlocksTest, ARegrownBlockKillsAPlayerInsideAndClearsGlassButNotSkulls) {
    // Shard, skull and player are in place before the block is made. No update is run afterwards,
    // so all effects checked below come from its creation.
    const int shard = Piece(kFragment, 308, 108), skull = Piece(kSkull, 310, 108);
    Room().Create(308, 108);
    const int block = Make(kRegrow, 300, 100);
    EXPECT_GE(Room().Call("variable_global_get", {PlayerRoom::Text("death")}).Number(), 0.5);
    EXPECT_FALSE(Exists(shard));
    EXPECT_TRUE(Exists(skull));
    Room().Call("instance_destroy", {PlayerRoom::Num(block), PlayerRoom::Num(0)});
}

TEST_F(DebrisAndBlocksTest, AGateOpensAsAWaveFromItsLeader) {
    // The blocks stand 16 pixels apart and touch, so the opening can pass from one to the next.
    // Just the first is marked as leader, the one the switch sets off.
    const std::vector<int> blocks = {Make(kGateBlock, 300, 100, "{\"first\": true}"), Make(kGateBlock, 316, 100),
                                     Make(kGateBlock, 332, 100)};
    const int button = Make(kSwitch, 100, 100);
    EXPECT_EQ(Plays([&] { User(button, 6); }), 1);
    EXPECT_EQ(Get(button, "sprite_index"), 326);
    EXPECT_EQ(Plays([&] { User(button, 6); }), 1) << "a second press sounds again";
    const std::vector<int> opened = OpenTicks(blocks, 60);
    // Rules out -1, a block that did not open, before the differences are taken.
    ASSERT_GT(opened[0], 0);
    EXPECT_TRUE(opened[0] == 14 || opened[0] == 15) << opened[0];
    for (size_t i = 1; i < opened.size(); ++i) {
        // Each block follows its neighbour by 14 or 15 ticks, so the third opens between ticks 42
        // and 45, well within the 60 that were run.
        const int gap = opened[i] - opened[i - 1];
        EXPECT_TRUE(gap == 14 || gap == 15) << i << ": " << gap;
    }
    EXPECT_EQ(Instances(kOpening).size(), 3u);
}

TEST_F(DebrisAndBlocksTest, ASwitchStartsOnlyTheFirstLeaderAndLeaderlessBlocksWait) {
    const int a = Make(kGateBlock, 300, 100, "{\"first\": true, \"gate_id\": 2}");
    const int b = Make(kGateBlock, 400, 100, "{\"first\": true, \"gate_id\": 2}");
    const int lone = Make(kGateBlock, 500, 100, "{\"gate_id\": 3}");
    const int button = Make(kSwitch, 100, 100, "{\"gate_id\": 2}");
    User(button, 6);
    const std::vector<int> opened = OpenTicks({a, b, lone}, 40);
    // Exactly one of the two leaders may open. They stand 100 pixels apart, so the opening cannot
    // pass from one to the other by touch.
    EXPECT_TRUE((opened[0] > 0) != (opened[1] > 0)) << opened[0] << ", " << opened[1];
    EXPECT_EQ(opened[2], -1);
    // TearDown does not remove gate blocks, so the ones still closed would take part in the next
    // test's passes.
    for (int block : {a, b, lone}) Room().Call("instance_destroy", {PlayerRoom::Num(block), PlayerRoom::Num(0)});
}

// A block of another gate, without a leader, opens when a touching block opens.
TEST_F(DebrisAndBlocksTest, ALeaderlessBlockOpensWhenATouchingBlockOpens) {
    const int leader = Make(kGateBlock, 300, 100, "{\"first\": true, \"gate_id\": 4}");
    // Lies directly below the leader and belongs to gate 5, which the switch does not serve, so
    // touch is the one way it can open.
    const int other = Make(kGateBlock, 300, 116, "{\"gate_id\": 5}");
    User(Make(kSwitch, 100, 100, "{\"gate_id\": 4}"), 6);
    const std::vector<int> opened = OpenTicks({leader, other}, 40);
    ASSERT_GT(opened[0], 0);
    EXPECT_GE(opened[1] - opened[0], 14);
    EXPECT_LE(opened[1] - opened[0], 15);
}

TEST_F(DebrisAndBlocksTest, TenBlocksOpeningInOneTickSoundOnce) {
    // Clears any wait left by an earlier gate sound, which could otherwise silence this one.
    Room().SetGlobal("play_switchblock_timer", -1);
    std::vector<int> blocks;
    for (int i = 0; i < 10; ++i) {
        // A spacing of 32 leaves gaps of 16 pixels, so each block opens by its own timer and not
        // through a neighbour.
        blocks.push_back(Make(kGateBlock, 100 + 32 * i, 100));
        Set(blocks.back(), "triggered", 1);
        // At 14 the next update opens the block, so a single pass opens all ten.
        Set(blocks.back(), "timer", 14);
    }
    EXPECT_EQ(Plays([] { OpenTicks({}, 1); }), 1);
    for (int block : blocks) EXPECT_FALSE(Exists(block));
    // The wait stands at 3 after the pass. It starts with the first block's sound and keeps the
    // other nine quiet.
    EXPECT_EQ(Room().Call("variable_global_get", {PlayerRoom::Text("play_switchblock_timer")}).Number(), 3);
}

TEST_F(DebrisAndBlocksTest, BurningWoodSpreadsToWoodItTouches) {
    // Blocks are 16 pixels wide, so 316 starts right where the burning one ends. The block at 283
    // ends at 298 and leaves pixel 299 free, enough to keep the fire away.
    const int burning = Make(kWood, 300, 100), touching = Make(kWood, 316, 100), apart = Make(kWood, 283, 100);
    Set(burning, "triggered", 1);
    const auto tick = [&] {
        for (int wood : Instances(kWood)) User(wood, 2);
    };
    // Fourteen ticks leave the wood burning, tinted with 255, which is pure red in GameMaker's
    // colour order. The fifteenth destroys it and lights the block it touches.
    for (int t = 1; t < 15; ++t) tick();
    EXPECT_TRUE(Exists(burning));
    EXPECT_EQ(Get(burning, "image_blend"), 255);
    // Lit again while burning, it keeps its count.
    Set(burning, "triggered", 1);
    tick();
    EXPECT_FALSE(Exists(burning));
    EXPECT_EQ(Get(touching, "triggered"), 1);
    EXPECT_EQ(Get(apart, "triggered"), 0);
}

}  // namespace
