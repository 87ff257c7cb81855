// The surface pool as scripts use it: claims by size, the idle countdown, lost surfaces, and the
// pixelated layer whose two scripts borrow two surfaces in view 3 and return both.
#include "game/PlayerRoom.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using harness::Value;

class SurfacePoolTest : public SharedPlayerRoomTest {
protected:
    static Value Num(double number) { return PlayerRoom::Num(number); }
    static Value Text(const std::string& text) { return PlayerRoom::Text(text); }
    static Value Call(const char* name, std::initializer_list<Value> args = {}) { return room_->Call(name, args); }
    static double Claim(double width, double height) {
        return Call("scr_surface_claim", {Num(width), Num(height)}).Number();
    }
    static void Unclaim(double surface) { Call("scr_surface_unclaim", {Num(surface)}); }
    static Value Pool(const char* name) {
        return Call("variable_instance_get", {room_->game.global("surface_controller"), Text(name)});
    }
    static double Entries() { return Call("ds_list_size", {Pool("surfaces_list")}).Number(); }
    static bool HasKey(const std::string& key) {
        return Call("ds_map_exists", {Pool("surfaces_res"), Text(key)}).Number() != 0;
    }
    static Value Entry(double surface) { return Call("ds_map_find_value", {Pool("surfaces_id"), Num(surface)}); }
    static double EntryField(double surface, int field) {
        return Call("ds_list_find_value", {Entry(surface), Num(field)}).Number();
    }
    static bool Exists(double surface) { return Call("surface_exists", {Num(surface)}).Number() != 0; }
    // Runs steps until the pool is empty again, so that each test starts from an empty pool.
    static void Drain() {
        for (int i = 0; i < 301 && Entries() > 0; ++i) room_->game.run(1);
    }
    void SetUp() override {
        SharedPlayerRoomTest::SetUp();
        Drain();
        ASSERT_EQ(Entries(), 0);
    }
};

TEST_F(SurfacePoolTest, ClaimsOfOneSizeShareAnIdleSurfaceAndNoOtherSize) {
    const double first = Claim(640, 360);
    Unclaim(first);
    EXPECT_EQ(Claim(640, 360), first) << "the idle one comes back";
    const double second = Claim(640, 360);
    EXPECT_NE(second, first) << "the first is still claimed";
    const double turned = Claim(360, 640);
    EXPECT_NE(turned, first);
    EXPECT_NE(turned, second);
    EXPECT_TRUE(HasKey("640|360"));
    EXPECT_TRUE(HasKey("360|640"));
    EXPECT_EQ(Call("surface_get_width", {Num(turned)}).Number(), 360);
    EXPECT_EQ(Entries(), 3);
    for (const double surface : {first, second, turned}) Unclaim(surface);
    Unclaim(-1);
    Unclaim(123456);
    EXPECT_EQ(Entries(), 3) << "unknown ids change nothing";
}

// Unclaimed, a surface lives 299 steps and is freed in the 300th, its key with the last entry.
TEST_F(SurfacePoolTest, AnIdleSurfaceIsFreedInTheThreeHundredthStep) {
    const double kept = Claim(64, 32);
    const double idle = Claim(64, 32);
    Unclaim(idle);
    EXPECT_EQ(EntryField(idle, 4), 300);
    room_->game.run(299);
    EXPECT_TRUE(Exists(idle));
    EXPECT_EQ(EntryField(idle, 4), 1);
    room_->game.run(1);
    EXPECT_FALSE(Exists(idle));
    EXPECT_TRUE(Entry(idle).IsUndefined());
    EXPECT_TRUE(HasKey("64|32")) << "the claimed entry keeps it";
    EXPECT_TRUE(Exists(kept));
    Unclaim(kept);
    room_->game.run(300);
    EXPECT_FALSE(HasKey("64|32"));
    EXPECT_EQ(Entries(), 0);
}

TEST_F(SurfacePoolTest, ALostSurfaceLeavesOrIsRemade) {
    // Lost while idle: the next step removes it.
    const double lost = Claim(48, 48);
    Unclaim(lost);
    Call("surface_free", {Num(lost)});
    room_->game.run(1);
    EXPECT_EQ(Entries(), 0);
    EXPECT_FALSE(HasKey("48|48"));

    // Lost while idle and claimed before the step: a new surface of its size in the same entry.
    const double again = Claim(48, 48);
    Unclaim(again);
    Call("surface_free", {Num(again)});
    const double remade = Claim(48, 48);
    EXPECT_TRUE(Exists(remade));
    EXPECT_EQ(Call("surface_get_height", {Num(remade)}).Number(), 48);
    EXPECT_EQ(Entries(), 1);
    EXPECT_FALSE(Entry(remade).IsUndefined());
    Unclaim(remade);
}

// No layer carries the pixelating scripts: the pool stays empty. Given to the wall layer, the
// scripts borrow a window-size and a drawing-size surface in view 3, return both, and the frame
// looks as it does without them.
TEST(PixelatedLayerTest, APixelatedLayerBorrowsTwoSurfacesAndDrawsTheSameFrame) {
    harness::GameHarness game{
        harness::Options(GAME_DATA, {}, {{"settings.ini", "[video]\r\ndisplay_mode=\"1\"\r\nscale=\"1\"\r\n"}})};
    ASSERT_TRUE(game.boot());
    PlayerRoom::FixSeed(game);
    game.goto_room(PlayerRoom::kFirstLevel);
    game.run(1);
    PlayerRoom::LiftOpeningWipe(game);
    ASSERT_EQ(game.room(), PlayerRoom::kFirstLevel);
    const Value pool = game.global("surface_controller");
    const auto field = [&](const char* name) {
        return game.call("variable_instance_get", {pool, Value::Of(std::string(name))});
    };
    const Value entries = field("surfaces_list");
    EXPECT_EQ(game.call("ds_list_size", {entries}).Number(), 0);
    game.call("scr_pixelate_spritelayer", {Value::Of(std::string("Tiles"))});
    game.run(1);
    ASSERT_EQ(game.call("ds_list_size", {entries}).Number(), 2);
    for (int i = 0; i < 2; ++i) {
        const Value entry = game.call("ds_list_find_value", {entries, Value::Of(i)});
        EXPECT_EQ(game.call("ds_list_find_value", {entry, Value::Of(3)}).Number(), 0) << "unclaimed";
        EXPECT_EQ(game.call("ds_list_find_value", {entry, Value::Of(4)}).Number(), 300);
    }
    const Value sameSize = game.call("ds_map_find_value", {field("surfaces_res"), Value::Of(std::string("640|360"))});
    EXPECT_EQ(game.call("ds_list_size", {sameSize}).Number(), 2) << "the window's size is the drawing size at scale 1";
    game.call("screen_save", {Value::Of(std::string("pixelated.png"))});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(game.saveArea() + "pixelated.png", &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_room_18"));
    game.run(1);
    EXPECT_EQ(game.call("ds_list_size", {entries}).Number(), 2) << "the next frame takes the same two back";
}

}  // namespace
