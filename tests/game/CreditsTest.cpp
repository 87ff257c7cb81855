// The credits as a player meets them: the column rises, speeds up while confirm is held, rests,
// fades to black and returns to the main menu; holding back long enough skips them; nothing is
// saved on the way.
#include "PlayerRoom.h"
#include "support/GameHarness.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

namespace {

using harness::Value;

constexpr int kCreditsRoom = 189, kMainMenuRoom = 2;
constexpr int kScreenCredits = 1082;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The credits room entered on frame 2, its screen built by the room's set-up.
struct Credits : PlayerRoom {
    explicit Credits(const std::string& input = {}) : PlayerRoom(input) {}

    bool Open() {
        if (!Enter(kCreditsRoom)) return false;
        const auto screens = game.instances(kScreenCredits);
        if (screens.size() != 1) return false;
        screen = screens.front();
        return true;
    }
    double Screen(const char* name) const { return Get(screen, name); }
    int Column() const { return int(Screen("container_credits")); }
    int Tooltips() const { return int(Screen("container_tooltips")); }

    int screen = -1;
};

TEST(CreditsTest, TheColumnEndsOnTheClosingPictureAndAnEmptyListAdvancesFour) {
    Credits credits;
    ASSERT_TRUE(credits.Open());
    EXPECT_EQ(credits.Screen("container_y_end"), 2374);
    const int column = credits.Column();
    const int black = int(credits.Get(column, "credits_black"));
    EXPECT_EQ(credits.Get(black, "alpha_black"), 0);
    EXPECT_EQ(credits.Get(credits.Tooltips(), "y"), -10000) << "the hint waits out of sight";

    const Value none = credits.Call("array_create", {PlayerRoom::Num(0)});
    EXPECT_EQ(credits.CallAs(column, "scr_create_credits_entry_list", {PlayerRoom::Num(320), PlayerRoom::Num(100),
                                                                       PlayerRoom::Text("Empty"), none})
                  .Number(),
              104);
    EXPECT_EQ(credits.CallAs(column, "scr_create_credits_entry", {PlayerRoom::Num(320), PlayerRoom::Num(100),
                                                                  PlayerRoom::Text("Title"), PlayerRoom::Text("")})
                  .Number(),
              120);
}

TEST(CreditsTest, ConfirmSpeedsTheScrollAndTheEndFadesToTheMainMenu) {
    // Confirm held from frame 10 for 5 frames: each of those steps moves 4 pixels, the others 0.5.
    Credits credits("frame 10 hold VK_SPACE 5\n");
    ASSERT_TRUE(credits.Open());
    credits.game.run(6);  // through frame 8
    const double before = credits.Screen("container_y");
    credits.game.run(1);  // frame 9
    EXPECT_DOUBLE_EQ(credits.Screen("container_y"), before - 0.5);
    credits.game.run(5);  // frames 10 to 14
    EXPECT_DOUBLE_EQ(credits.Screen("container_y"), before - 0.5 - 5 * 4);
    EXPECT_DOUBLE_EQ(credits.Get(credits.Column(), "pos_y"), credits.Screen("container_y"));

    const std::map<std::string, std::string> saved = {{"1.sav", ""}, {"SaveDataGlobal.sav", ""}, {"settings.ini", ""}};
    std::map<std::string, std::string> before_files;
    for (const auto& [name, unused] : saved) before_files[name] = Read(credits.game.saveArea() + name);

    // Put the column at its end: it stops in the next step, which counts as the first at rest.
    credits.Set(credits.screen, "container_y", -2374);
    credits.game.run(1);
    EXPECT_EQ(credits.Screen("stopping"), 1);
    EXPECT_EQ(credits.Screen("timer_end"), 1);
    const int black = int(credits.Get(credits.Column(), "credits_black"));
    credits.game.run(339);
    EXPECT_EQ(credits.Screen("timer_end"), 340);
    EXPECT_DOUBLE_EQ(credits.Get(black, "alpha_black"), 1);
    credits.game.run(20);
    EXPECT_EQ(credits.game.room(), kCreditsRoom);
    credits.game.run(2);
    EXPECT_EQ(credits.game.room(), kMainMenuRoom);
    for (const auto& [name, content] : before_files) EXPECT_EQ(Read(credits.game.saveArea() + name), content) << name;
}

// Back held for 90 steps, released for one, then held again: the count starts anew, and the 91st
// step of the second hold skips.
TEST(CreditsTest, HoldingBackSkipsAfterNinetyOneSteps) {
    Credits credits("frame 10 hold VK_ESCAPE 90\nframe 101 hold VK_ESCAPE 100\n");
    ASSERT_TRUE(credits.Open());
    credits.game.run(7);  // through frame 9
    EXPECT_EQ(credits.Get(credits.Tooltips(), "y"), -10000);
    credits.game.run(1);  // frame 10
    EXPECT_EQ(credits.Get(credits.Tooltips(), "y"), 0) << "the hint shows from the first held step";
    EXPECT_EQ(credits.Screen("timer_hold"), 1);
    credits.game.run(89);  // frame 99
    EXPECT_EQ(credits.Screen("timer_hold"), 90);
    credits.game.run(1);  // frame 100: released
    EXPECT_EQ(credits.Screen("timer_hold"), 0);
    EXPECT_EQ(credits.Get(credits.Tooltips(), "y"), 0) << "the hint stays";
    credits.game.run(90);  // frames 101 to 190
    EXPECT_EQ(credits.Screen("timer_hold"), 90);
    EXPECT_EQ(credits.game.room(), kCreditsRoom);
    credits.game.run(2);
    EXPECT_EQ(credits.game.room(), kMainMenuRoom);
}

TEST(CreditsTest, MidScroll) {
    Credits credits;
    ASSERT_TRUE(credits.Open());
    credits.Set(credits.screen, "container_y", -500);
    credits.game.run(2);
    const std::string name = "credits_mid_scroll.png";
    credits.Call("screen_save", {PlayerRoom::Text(name)});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(credits.game.saveArea() + name, &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_credits_mid_scroll"));
}

}  // namespace
