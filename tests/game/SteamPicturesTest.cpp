// The demo's pictures against the service stand-in: the user's avatar turned into a sprite on the
// main screen, in each way the stand-in can answer, and the screenshot button's hand-over.
#include "SteamDemoFixture.h"

#include <fstream>
#include <sstream>

namespace {

using namespace steamdemo;
using harness::Value;

// The helpers ask the running game afresh at each call. Avatar() finds an instance only while its
// room is open, so a test that needs the sprite after leaving has to keep the index itself.
class SteamPicturesTest : public Fixture {
protected:
    int Avatar() { return Only("Obj_Steam_ProfileImage"); }
    // The value -1 stands for no sprite; 0 can't serve for that, since it is a valid index.
    double AvatarSprite() { return game_->var(Avatar(), "avatar_sprite").Number(); }
    bool SpriteExists(double sprite) { return game_->call("sprite_exists", {Value::Of(sprite)}).Number() != 0; }
    // The sprites there are, counted over the indices up to the highest one made so far.
    int SpriteCount() {
        int count = 0;
        // The range is fixed at 0 to 1999. Both counts of a comparison probe the same indices, so
        // a difference means that a sprite there was made or deleted.
        for (int sprite = 0; sprite < 2000; ++sprite) count += SpriteExists(sprite) ? 1 : 0;
        return count;
    }
    // A file that can't be opened gives an empty string, not an error, so comparing two files
    // proves something only once one of them is known to have content.
    std::string FileText(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

TEST_F(SteamPicturesTest, TheAvatarArrivesAtAnUpdateAsA32By32SpriteDrawnAtTheInstance) {
    Boot();
    EnterDemo();
    EXPECT_EQ(AvatarSprite(), -1) << "asked for, not yet answered";
    EXPECT_TRUE(Drawn(Avatar()).empty());
    ASSERT_TRUE(game_->run_until([&] { return AvatarSprite() != -1; }, 3));
    const std::vector<LoggedCall> copies = Calls("steam_image_get_rgba");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(copies[0].arguments.starts_with("[1.0,")) << copies[0].arguments;
    // The pixel copy is the last step before the sprite exists: four bytes a pixel make 32 * 32 *
    // 4 = 4096.
    EXPECT_TRUE(copies[0].arguments.ends_with(",4096.0]")) << "a buffer of 32 x 32 x 4 bytes";
    const Value sprite = Value::Of(AvatarSprite());
    EXPECT_EQ(game_->call("sprite_get_width", {sprite}).Number(), 32);
    EXPECT_EQ(game_->call("sprite_get_height", {sprite}).Number(), 32);
    // With the origin at 0, 0 the quad's top left corner falls on the instance's own x and y,
    // which the vertex check below relies on.
    EXPECT_EQ(game_->call("sprite_get_xoffset", {sprite}).Number(), 0);
    EXPECT_EQ(game_->call("sprite_get_yoffset", {sprite}).Number(), 0);
    // One quad of the sprite's size at the instance; the main screen's golden shows it.
    const std::vector<CapturedBatch> drawn = Drawn(Avatar());
    ASSERT_EQ(drawn.size(), 1u);
    // Two triangles of three vertices make the quad. The count is asserted because the loop below
    // reads exactly six vertices.
    ASSERT_EQ(drawn[0].count, 6);
    // The bounds start far outside the screen and inverted, so the first vertex replaces all four.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (int32_t v = 0; v < 6; ++v) {
        const VertexTextured vertex = drawn[0].At<VertexTextured>(v);
        left = std::min(left, vertex.x), right = std::max(right, vertex.x);
        top = std::min(top, vertex.y), bottom = std::max(bottom, vertex.y);
    }
    EXPECT_EQ(left, game_->var(Avatar(), "x").Number());
    EXPECT_EQ(top, game_->var(Avatar(), "y").Number());
    EXPECT_EQ(right - left, 32);
    EXPECT_EQ(bottom - top, 32);
}

// The stand-in's switches for the avatar, and what the object makes of each.
TEST_F(SteamPicturesTest, AnAvatarThereAtOnceFailingOrWithoutASize) {
    const struct {
        const char* name;
        const char* variable;
        // The first flag is checked before any update is pumped and the second after three. A
        // failing avatar leaves one console line, while one without a size leaves none; neither
        // gets as far as asking for pixels.
        bool spriteAtOnce, spriteLater, failureLine, pixelsAsked;
    } kCases[] = {
        {"there at once", "STEAMWORKS_AVATAR_READY", true, true, false, true},
        {"failing", "STEAMWORKS_AVATAR_FAILS", false, false, true, false},
        {"without a size", "STEAMWORKS_AVATAR_NO_SIZE", false, false, false, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Boot({}, {{c.variable, "1"}});
        Goto(kMainRoom);
        EXPECT_EQ(AvatarSprite() != -1, c.spriteAtOnce);
        EXPECT_EQ(Drawn(Avatar()).empty(), !c.spriteAtOnce);
        // The controller's pumping comes from the entry room; here the test pumps.
        for (int update = 0; update < 3; ++update) {
            game_->call("steam_update");
            Run(1);
        }
        EXPECT_EQ(AvatarSprite() != -1, c.spriteLater);
        EXPECT_EQ(Lines("Failed to get user avatar").size(), c.failureLine ? 1u : 0u);
        EXPECT_EQ(Calls("steam_image_get_rgba").size(), c.pixelsAsked ? 1u : 0u);
        // The room's end cleans up with or without a sprite.
        Goto(145);
        // Ends this case's game by hand, because the next pass boots another in the same fixture.
        // The test framework calls TearDown again after the test, so it has to bear a repeated
        // call.
        TearDown();
    }
}

TEST_F(SteamPicturesTest, AnAnswerOfAnotherKindChangesNothing) {
    // Holding the updates back keeps the avatar's real answer out of these few frames, so a change
    // could come only from the answer posted below.
    Boot({}, {{"STEAMWORKS_HOLD_UPDATES", "1000"}});
    EnterDemo();
    // The answer carries a success flag and an image number like a usable one; its event type is
    // what sets it apart.
    setenv("STEAMWORKS_POST_ANSWER", R"({"event_type": "lobby_created", "success": 1, "image": 1})", 1);
    Run(3);
    EXPECT_EQ(AvatarSprite(), -1);
    EXPECT_TRUE(Calls("steam_image_get_size").empty());
}

TEST_F(SteamPicturesTest, LeavingTheRoomDeletesTheSpriteAndVisitsLeaveNoneBehind) {
    Boot();
    EnterDemo();
    ASSERT_TRUE(game_->run_until([&] { return AvatarSprite() != -1; }, 3));
    // Kept before the room changes, because the instance that holds the index is gone afterwards.
    const double first = AvatarSprite();
    Goto(145);
    EXPECT_FALSE(SpriteExists(first));
    // The baseline is taken after a first full visit, so whatever that visit leaves loaded for
    // good isn't counted as a leak. One sprite lost per visit would raise the count by 20.
    const int sprites = SpriteCount();
    for (int visit = 0; visit < 20; ++visit) {
        Goto(kMainRoom);
        ASSERT_NE(AvatarSprite(), -1) << "loaded before: there at once";
        Goto(145);
    }
    EXPECT_EQ(SpriteCount(), sprites);
}

TEST_F(SteamPicturesTest, TheScreenshotButtonSavesTheScreenAndHandsItOverWithTheWindowsSize) {
    Boot();
    EnterDemo();
    const int button = Only("Obj_Steam_Screenshot");
    EXPECT_EQ(game_->var(button, "text").Text(), "Screenshot");
    // Event 7 is the release and event 4 the press. This button acts on the press, unlike the
    // others in these tests, which are driven by the release.
    Perform(button, 7);
    EXPECT_TRUE(Calls("steam_send_screenshot").empty()) << "the release does nothing";
    for (int press = 1; press <= 2; ++press) {
        Perform(button, 4);
        const std::vector<LoggedCall> sent = Calls("steam_send_screenshot");
        // The log keeps earlier calls, so the second press must find two entries, the newer one
        // with handle 2.
        ASSERT_EQ(sent.size(), size_t(press));
        EXPECT_EQ(sent.back().arguments, R"(["Screenshot.png",640.0,360.0])");
        EXPECT_EQ(sent.back().result, press) << "the stand-in's handle";
        const std::string saved = FileText(game_->saveArea() + "Screenshot.png");
        // Checking the PNG signature also keeps the comparison below from passing on two empty
        // strings.
        EXPECT_TRUE(saved.starts_with("\x89PNG"));
        EXPECT_EQ(FileText(game_->saveArea() + "steamworks_screenshots/Screenshot.png"), saved) << "the store's copy";
    }
    EXPECT_EQ(Lines("1").size() + Lines("2").size(), 2u) << "each result printed";
}

}  // namespace
