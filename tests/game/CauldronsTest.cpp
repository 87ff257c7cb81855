// Cauldrons as a player meets them: the pieces and the front with its letter that a cauldron sets
// up, the explosion that shows and shakes after a second, and a level whose cauldron unlocks the
// world's secret level.
#include "game/NewSlotLevel.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kCauldron = 44, kFront = 318, kRimPiece = 8, kExplosion = 84;
constexpr int kCauldronRoom = 6;

struct CauldronRoom : Level {
    using Level::Get;
    using PlayerRoom::Get;

    // A cauldron whose letter is set before its Create, as a room's creation code sets it.
    int CauldronAt(double x, double y, const std::string& letter) {
        const harness::Value variables = Call("json_parse", {Text("{\"secret_level\": \"" + letter + "\"}")});
        return int(Call("instance_create_layer", {Num(x), Num(y), Text("Main"), Num(kCauldron), variables}).Number());
    }
    std::vector<int> At(int object, double x, double y) {
        std::vector<int> found;
        for (const int instance : game.instances(object)) {
            if (Get(instance, "x") == x && Get(instance, "y") == y) found.push_back(instance);
        }
        return found;
    }
};

TEST(CauldronsTest, ACauldronSetsItsPiecesAndPutsItsFrontInFrontOfThePlayer) {
    CauldronRoom room;
    ASSERT_TRUE(room.entered);
    const int cauldron = room.CauldronAt(300, 200, "B");
    EXPECT_EQ(room.At(kRimPiece, 280, 170).size(), 1u);
    EXPECT_EQ(room.At(kRimPiece, 311, 170).size(), 1u);
    EXPECT_EQ(room.game.instances(kRimPiece).size(), 2u);
    const double layer = room.Call("layer_get_id", {PlayerRoom::Text("Cauldron_Front")}).Number();
    ASSERT_NE(layer, -1);
    EXPECT_EQ(room.Call("layer_get_depth", {PlayerRoom::Num(layer)}).Number(),
              room.Call("layer_get_depth", {PlayerRoom::Text("Player")}).Number() - 50);
    const std::vector<int> fronts = room.At(kFront, 300, 200);
    ASSERT_EQ(fronts.size(), 1u) << "one front, which makes no front of its own";
    EXPECT_EQ(room.game.instances(kFront).size(), 1u);
    EXPECT_EQ(room.Get(fronts[0], "layer"), layer);
    EXPECT_EQ(room.Get(cauldron, "sprite_letter"), 528);
    EXPECT_EQ(room.Get(fronts[0], "sprite_letter"), 528);
    EXPECT_EQ(room.game.var(fronts[0], "secret_level").Text(), "a");
}

TEST(CauldronsTest, OnlyTheCapitalLettersAToDSelectTheirSprites) {
    CauldronRoom room;
    ASSERT_TRUE(room.entered);
    const struct {
        const char* letter;
        double sprite;
    } kLetters[] = {{"A", 357}, {"B", 528}, {"C", 366}, {"D", 34}, {"b", 357}, {"E", 357}, {"", 357}};
    double x = 100;
    for (const auto& l : kLetters) {
        SCOPED_TRACE(l.letter);
        const int cauldron = room.CauldronAt(x, 200, l.letter);
        EXPECT_EQ(room.Get(cauldron, "sprite_letter"), l.sprite);
        const std::vector<int> fronts = room.At(kFront, x, 200);
        ASSERT_EQ(fronts.size(), 1u);
        EXPECT_EQ(room.Get(fronts[0], "sprite_letter"), l.sprite);
        x += 50;
    }
}

// The camera lets a shake die down in its own step, so the raise is read at the explosion's update.
TEST(CauldronsTest, TheExplosionIsHiddenForItsFirst59TicksThenShowsAndShakesTheScreen) {
    CauldronRoom room;
    ASSERT_TRUE(room.entered);
    const int explosion = room.Create(300, 200, kExplosion, "Pixelate_Front");
    const harness::Value cam = room.game.global("cam");
    const auto shake = [&](const char* axis) {
        return room.Call("variable_instance_get", {cam, PlayerRoom::Text(axis)}).Number();
    };
    const auto setShake = [&](double x, double y) {
        room.Call("variable_instance_set", {cam, PlayerRoom::Text("screenshake_x"), PlayerRoom::Num(x)});
        room.Call("variable_instance_set", {cam, PlayerRoom::Text("screenshake_y"), PlayerRoom::Num(y)});
    };
    for (int tick = 1; tick <= 65; ++tick) {
        SCOPED_TRACE(tick);
        setShake(0, 0);
        room.game.run(1);
        const bool exploded = tick >= 60;
        EXPECT_EQ(room.Get(explosion, "visible"), exploded);
        EXPECT_EQ(room.Get(explosion, "timer"), tick);
        EXPECT_EQ(shake("screenshake_x") > 0, exploded);
        EXPECT_EQ(shake("screenshake_y") > 0, exploded);
    }
    const struct {
        double fromX, fromY, toX, toY;
    } kRaises[] = {{0, 0, 4, 2}, {1, 3, 4, 3}, {9, 9, 9, 9}};
    for (const auto& r : kRaises) {
        setShake(r.fromX, r.fromY);
        room.CallAs(explosion, "event_user", {PlayerRoom::Num(2)});
        EXPECT_EQ(shake("screenshake_x"), r.toX);
        EXPECT_EQ(shake("screenshake_y"), r.toY);
    }
}

// Walking into the cauldron: the letter is drawn over the player, and the world's secret level B
// is unlocked.
TEST(CauldronsTest, WalkingIntoTheCauldronUnlocksTheSecretLevel) {
    NewSlotLevel level(kCauldronRoom, "frame 4 hold D 1000\n");
    ASSERT_TRUE(level.entered);
    const int player = level.Player();
    // The front is a cauldron too.
    int cauldron = 0;
    for (const int found : level.game.instances(kCauldron)) {
        if (level.Get(found, "object_index") == kCauldron) cauldron = found;
    }
    ASSERT_NE(cauldron, 0);
    EXPECT_EQ(level.game.var(cauldron, "secret_level").Text(), "B");
    const auto unlocked = [&] {
        const harness::Value world = PlayerRoom::Num(0), letter = PlayerRoom::Text("B"), mark = PlayerRoom::Num(4);
        return level.Call("scr_get_levelstat", {world, letter, mark}).Number();
    };
    EXPECT_EQ(unlocked(), 0);
    ASSERT_GT(FramesUntil(level, [&] { return level.Get(player, "cauldron") == cauldron; }, 300), 0);
    EXPECT_EQ(unlocked(), 1);
    EXPECT_EQ(level.Flag("entered_through_cauldron"), 1);
    EXPECT_EQ(level.Get(player, "transition_out_time_goal"), 215);

    // A few steps on, the player stands in the pot, behind its front.
    level.game.run(16);
    level.Call("screen_save", {PlayerRoom::Text("cauldron.png")});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(level.game.saveArea() + "cauldron.png", &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_room_6_cauldron_front"));
}

}  // namespace
