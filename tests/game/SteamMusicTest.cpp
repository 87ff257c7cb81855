// The demo's music screen against the stand-in's music player: the playback buttons act at the
// press, each change is answered once, the read-out names the status, and the volume dialog's
// answers reach the player in their order.
#include "SteamDemoFixture.h"

#include "SteamMusic.h"

#include <cmath>

namespace {

using namespace steamdemo;

constexpr int kMusicRoom = 141;

class SteamMusicTest : public Fixture {
protected:
    void ToMusic() {
        EnterDemo();
        Goto(kMusicRoom);
    }
    // The glyphs of each line of the read-out, as the triangles whose tops lie in its band.
    std::vector<int> GlyphsPerLine() {
        std::vector<int> glyphs(3, 0);
        const std::vector<CapturedBatch> batches = Drawn(Only("Obj_Steam_Music"));
        for (const CapturedBatch& batch : batches) {
            for (int32_t v = 0; v + 2 < batch.count; v += 3) {
                const float top = std::min({batch.At<VertexTextured>(v).y, batch.At<VertexTextured>(v + 1).y,
                                            batch.At<VertexTextured>(v + 2).y});
                const long line = std::lround((top - 100) / 25);
                if (line >= 0 && line < 3) ++glyphs[size_t(line)];
            }
        }
        for (int& count : glyphs) count /= 2;
        return glyphs;
    }
};

TEST_F(SteamMusicTest, PlaybackButtonsActAtThePressAndEachChangeIsAnsweredOnce) {
    // Play, released elsewhere; Pause; Next.
    Boot("frame 6 click 110 210\nframe 7 mouse 600 20\nframe 12 click 290 210\nframe 18 click 470 210\n"
         "frame 30 mouse 600 20\n");
    ToMusic();
    const struct {
        int frame;
        const char* call;
        int status;
    } kPresses[] = {{6, "steam_music_play", steam_music::kPlaybackPlaying},
                    {12, "steam_music_pause", steam_music::kPlaybackPaused},
                    {18, "steam_music_play_next", steam_music::kPlaybackPlaying}};
    EXPECT_EQ(game_->call("steam_music_get_status").Number(), steam_music::kPlaybackIdle);
    size_t answers = 0;
    for (const auto& press : kPresses) {
        SCOPED_TRACE(press.call);
        RunTo(press.frame);
        EXPECT_EQ(Calls(press.call).size(), 1u) << "at the press";
        RunTo(press.frame + 4);
        EXPECT_EQ(Calls(press.call).size(), 1u) << "once";
        EXPECT_EQ(game_->call("steam_music_get_status").Number(), press.status);
        EXPECT_EQ(Lines("playback_change_detected").size(), ++answers);
        EXPECT_EQ(Lines("Steam ASYNC: {\"event_type\":\"playback_status_has_changed\"").size(), answers);
    }

    const std::vector<float> tops = LineTops(Drawn(Only("Obj_Steam_Music")));
    ASSERT_EQ(tops.size(), 3u);
    for (size_t line = 0; line < tops.size(); ++line) EXPECT_NEAR(tops[line], 100 + 25 * line, 6) << line;
    RunTo(31);
    EXPECT_TRUE(MatchesScreen("game_steam_music"));
}

TEST_F(SteamMusicTest, AStatusOfNoKnownNameShowsTheLabelAlone) {
    Boot({}, {{"STEAMWORKS_MUSIC_STATUS", "7"}});
    ToMusic();
    const std::vector<int> unknown = GlyphsPerLine();
    EXPECT_EQ(unknown[2], 16) << "\"playback_status:\" and nothing after it";
    game_->call("steam_music_play");
    const std::vector<int> playing = GlyphsPerLine();
    EXPECT_EQ(playing[2], 16 + int(std::string("steam_music_playback_playing").size()));
    EXPECT_EQ(playing[0], unknown[0]);
}

TEST_F(SteamMusicTest, EveryVolumeAnswerSetsTheVolumeInItsOrder) {
    Boot();
    ToMusic();
    const int volume = Only("Obj_Steam_Set_Volume");
    s_typed = {"0.25"};
    Perform(volume, 7);
    Run(2);
    s_typed = {"0.5", "0.75"};
    Perform(volume, 7);
    Perform(volume, 7);
    Run(2);
    const std::vector<LoggedCall> set = Calls("steam_music_set_volume");
    ASSERT_EQ(set.size(), 3u);
    EXPECT_EQ(set[0].arguments, "[0.25]");
    EXPECT_EQ(set[1].arguments, "[0.5]");
    EXPECT_EQ(set[2].arguments, "[0.75]");
}

}  // namespace
