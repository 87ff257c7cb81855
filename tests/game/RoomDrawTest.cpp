// The first rooms as the runner draws them from the game data: walls shaped at room start and lava
// from their tile layers, the spawn and goal from their objects' sprites.
#include "game/PlayerRoom.h"
#include "support/GameHarness.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using harness::Value;

TEST(RoomDrawTest, TheFirstRoomsDrawTheirTilesAndSprites) {
    // A window at the drawing size, so that the frames keep the goldens' 640 x 360.
    harness::GameHarness game{
        harness::Options(GAME_DATA, {}, {{"settings.ini", "[video]\r\ndisplay_mode=\"1\"\r\nscale=\"1\"\r\n"}})};
    ASSERT_TRUE(game.boot());
    // The rain that the rooms start with is drawn from the game's seed, fixed here so that it repeats.
    PlayerRoom::FixSeed(game);
    const struct {
        int room;
        const char* golden;
    } kRooms[] = {
        {18, "game_room_18"},    // walls, a floor with a lava gap, spawn and goal
        {27, "game_room_27"},    // a wall in the middle, spawn and goal
        {138, "game_room_138"},  // the hub: spawn and the four goal sections
        {28, "game_room_28"},    // every wall shape, a pocket of secret walls, spawn and goal
        {62, "game_room_62"},    // the volcano's walls, three cells thick, and a solid mass
    };
    for (const auto& c : kRooms) {
        SCOPED_TRACE(c.golden);
        game.goto_room(c.room);
        game.run(1);
        PlayerRoom::LiftOpeningWipe(game);
        game.run(1);
        ASSERT_EQ(game.room(), c.room);
        // The frame just presented, read back through the runner's own screen capture.
        const std::string name = std::string(c.golden) + ".png";
        game.call("screen_save", {Value::Of(name)});
        testimage::Image image;
        ASSERT_TRUE(testimage::ReadPng(game.saveArea() + name, &image)) << game.saveArea() + name;
        EXPECT_TRUE(testimage::MatchesGolden(image, c.golden));
    }
}

}  // namespace
