#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The rooms' own code and their placed instances' code, run as the player meets it: by entering
// the room in the real game.
class RoomCodeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game_.boot()); }

    // Enters the room and runs a frame in it.
    void Enter(int room) {
        game_.goto_room(room);
        ASSERT_TRUE(game_.run_until([&] { return game_.room() == room; }, 3));
        game_.run(1);
    }

    harness::GameHarness game_{harness::Options(GAME_DATA)};
};

TEST_F(RoomCodeTest, TheBlankRoomsCreateCodeCallsLiveRoomStartWithoutAnError) {
    Enter(179);
    EXPECT_TRUE(game_.running());
    EXPECT_EQ(game_.room(), 179);
    for (const std::string& line : game_.console()) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
}

}  // namespace
