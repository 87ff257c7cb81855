#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <cerrno>
#include <sys/wait.h>

#include "media/VideoPlayer.h"

namespace {

std::atomic<int64_t> g_Now{0};
int64_t SteppedClock() { return g_Now.load(); }

// The reader thread acts on its own time: a check is retried, sleeping between tries, and fails
// only after a bound far beyond any real wait, so that a fault fails instead of hanging.
template <typename Check>
bool Eventually(Check check) {
    for (int attempt = 0; attempt < 2000; ++attempt) {
        if (check()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return check();
}

std::string Fixture(const char* name) { return std::string(VIDEO_FIXTURE_DIR) + "/" + name; }

// The middle pixel of the current frame, in memory order.
std::vector<uint8_t> MiddlePixel() {
    VideoPlayer* player = Video_Player();
    std::vector<uint8_t> frame(size_t(player->frameWidth) * size_t(player->frameHeight) * 4, 0);
    uint64_t shown = UINT64_MAX;
    if (!Video_CopyFrame(frame.data(), player->frameWidth, player->frameHeight, &shown)) return {};
    size_t at = (size_t(player->frameHeight / 2) * size_t(player->frameWidth) + size_t(player->frameWidth / 2)) * 4;
    return {frame[at], frame[at + 1], frame[at + 2], frame[at + 3]};
}

// Red and blue as the surface's R, G, B, A bytes, within the codec's error.
bool IsRed(const std::vector<uint8_t>& p) { return p.size() == 4 && p[0] > 200 && p[1] < 90 && p[2] < 90; }
bool IsBlue(const std::vector<uint8_t>& p) { return p.size() == 4 && p[2] > 180 && p[0] < 90 && p[1] < 90; }

class VideoPlayerTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("RUNNER_VIDEO_DECODER", VIDEO_DECODER_PATH, 1);
        g_Now = 0;
        Video_SetClockSource(SteppedClock);
    }
    void TearDown() override {
        Video_Shutdown();
        Video_SetClockSource(nullptr);
        Video_SetDecoderWait(0);
        unsetenv("FAKE_VIDEO_DECODER_MODE");
    }

    // The fake decoder in the mode for the next open.
    static void UseFakeDecoder(const char* mode) {
        setenv("RUNNER_VIDEO_DECODER", FAKE_VIDEO_DECODER_PATH, 1);
        setenv("FAKE_VIDEO_DECODER_MODE", mode, 1);
    }

    // Whether every decoder this process started has been reaped: no child is left, not even a
    // zombie.
    static bool NoDecoderLeft() { return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

    // Steps the frame updates until the player reaches the state.
    static bool UpdateUntil(int32_t state) {
        return Eventually([state] {
            Video_Update();
            return Video_Player() != nullptr && Video_Player()->state == state;
        });
    }
};

TEST_F(VideoPlayerTest, ShowsEachFrameAtItsTimeThenClosesAfterTheEnd) {
    Video_Open(Fixture("tone.mp4"));
    VideoPlayer* player = Video_Player();
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(double(player->duration) / 10000, 1000, 80);
    EXPECT_EQ(player->frameWidth, 64);
    ASSERT_TRUE(Eventually([] { return Video_Player()->state == VIDEO_PLAYING; }));
    EXPECT_TRUE(Eventually([] { return IsRed(MiddlePixel()); }));
    g_Now = 600000;
    EXPECT_TRUE(Eventually([] { return IsBlue(MiddlePixel()); }));
    EXPECT_NEAR(double(player->PresentationTime()) / 10000, 600, 1);

    // The end: 6, then 7 at the next update, 8 once the decoder has gone, 9 at the update after.
    g_Now = 2000000;
    ASSERT_TRUE(Eventually([] { return Video_Player()->state == VIDEO_ENDED; }));
    Video_Update();
    // The decoder may already have gone by the time the test looks.
    EXPECT_GE(int32_t(player->state), VIDEO_CLOSING);
    ASSERT_TRUE(Eventually([] { return Video_Player()->state == VIDEO_CLOSED; }));
    Video_Update();
    EXPECT_EQ(int32_t(player->state), VIDEO_RELEASED);
    EXPECT_FALSE(player->HasSession());

    // The player is reused for the next video.
    Video_Open(Fixture("silent.mp4"));
    EXPECT_EQ(Video_Player(), player);
    EXPECT_TRUE(Eventually([] { return Video_Player()->state == VIDEO_PLAYING; }));
}

TEST_F(VideoPlayerTest, LoopRestartsAtTheStartWithoutEnding) {
    Video_Open(Fixture("silent.mp4"));
    ASSERT_NE(Video_Player(), nullptr);
    Video_Player()->loop = true;
    ASSERT_TRUE(Eventually([] { return Video_Player()->state == VIDEO_PLAYING; }));
    g_Now = 900000;
    ASSERT_TRUE(Eventually([] { return IsBlue(MiddlePixel()); }));
    // Past the end the decoder starts again at 0: the first frame is red once more.
    g_Now = 3000000;
    EXPECT_TRUE(Eventually([] { return IsRed(MiddlePixel()); }));
    for (int update = 0; update < 5; ++update) Video_Update();
    EXPECT_EQ(int32_t(Video_Player()->state), VIDEO_PLAYING);
}

TEST_F(VideoPlayerTest, ASeekShowsTheFrameAtThePositionAndMovesTheClock) {
    Video_Open(Fixture("silent.mp4"));
    VideoPlayer* player = Video_Player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->capabilities & VIDEO_CAPABILITY_SEEK, VIDEO_CAPABILITY_SEEK);
    ASSERT_TRUE(Eventually([] { return IsRed(MiddlePixel()); }));
    // The clock has not moved: only the seek can bring the blue half.
    ASSERT_TRUE(player->Start(7000000, false));
    EXPECT_TRUE(Eventually([] { return IsBlue(MiddlePixel()); }));
    EXPECT_EQ(player->PresentationTime(), 7000000);
    EXPECT_EQ(int32_t(player->state), VIDEO_PLAYING);
}

TEST_F(VideoPlayerTest, PausesAndRefusesASecondOpenUntilReleased) {
    Video_Open(Fixture("silent.mp4"));
    VideoPlayer* player = Video_Player();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(Eventually([] { return Video_Player()->state == VIDEO_PLAYING; }));
    ASSERT_TRUE(player->Pause());
    ASSERT_TRUE(Eventually([] { return Video_Player()->state == VIDEO_PAUSED; }));
    const int64_t frozen = player->PresentationTime();
    g_Now = 5000000;
    EXPECT_EQ(player->PresentationTime(), frozen);
    for (int update = 0; update < 3; ++update) Video_Update();
    EXPECT_EQ(int32_t(player->state), VIDEO_PAUSED);

    // A frame already shown is not copied again.
    std::vector<uint8_t> frame(size_t(player->frameWidth) * size_t(player->frameHeight) * 4, 0);
    uint64_t shown = UINT64_MAX;
    ASSERT_TRUE(Video_CopyFrame(frame.data(), player->frameWidth, player->frameHeight, &shown));
    const uint64_t first = shown;
    std::fill(frame.begin(), frame.end(), uint8_t(0xAB));
    ASSERT_TRUE(Video_CopyFrame(frame.data(), player->frameWidth, player->frameHeight, &shown));
    if (shown == first) {
        EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](uint8_t b) { return b == 0xAB; }));
    }

    // Still active: the second open leaves the player as it was.
    Video_Open(Fixture("tone.mp4"));
    EXPECT_EQ(Video_Player(), player);
    EXPECT_EQ(int32_t(player->state), VIDEO_PAUSED);
    EXPECT_EQ(player->frameWidth, 64);

    ASSERT_TRUE(player->Start(0, true));
    EXPECT_TRUE(Eventually([] { return Video_Player()->state == VIDEO_PLAYING; }));
}

TEST_F(VideoPlayerTest, AFailedOpenFreesThePlayerAndALaterOpenWorks) {
    char path[] = "/tmp/video_player_test_XXXXXX";
    int file = mkstemp(path);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, "not a video\n", 12), 12);
    close(file);
    struct Case {
        const char* name;
        std::string path;
        std::string decoder;
    };
    const Case cases[] = {
        {"refused or missing name", "", VIDEO_DECODER_PATH},
        {"not a video", path, VIDEO_DECODER_PATH},
        {"missing decoder", Fixture("tone.mp4"), std::string(VIDEO_FIXTURE_DIR) + "/no_such_decoder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("RUNNER_VIDEO_DECODER", c.decoder.c_str(), 1);
        Video_Open(c.path);
        EXPECT_EQ(Video_Player(), nullptr);
    }
    unlink(path);
    setenv("RUNNER_VIDEO_DECODER", VIDEO_DECODER_PATH, 1);
    Video_Open(Fixture("tone.mp4"));
    ASSERT_NE(Video_Player(), nullptr);
    EXPECT_TRUE(Eventually([] { return Video_Player()->state == VIDEO_PLAYING; }));
}

// Decoders that break the link: each costs the video (a failed open frees the player; a failure
// while playing ends the video with its error through the usual close) and the decoder is killed
// and reaped. None holds the runner: a decoder that goes quiet is given up after the wait.
TEST_F(VideoPlayerTest, AMisbehavingDecoderFailsTheVideoAndIsEnded) {
    struct Case {
        const char* mode;
        bool describes;  // the open succeeds and the failure comes while playing
    };
    const Case cases[] = {
        {"exits", false},
        {"silent", false},
        {"cut-description", false},
        {"oversized-description", false},
        {"garbage", false},
        {"never-answers", true},
        {"stalls-playing", true},
        {"cut-frame", true},
        {"oversized-frame", true},
        {"exits-playing", true},
    };
    // The cases that end by the wait pay it whole, so it is short; but each decoder that answers
    // must still be heard within it, from a process started under the sanitizers on a loaded
    // machine: at 200 ms one such start in a few hundred came too late.
    Video_SetDecoderWait(2000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        UseFakeDecoder(c.mode);
        Video_Open(Fixture("silent.mp4"));
        if (!c.describes) {
            EXPECT_EQ(Video_Player(), nullptr);
        } else {
            ASSERT_NE(Video_Player(), nullptr);
            EXPECT_TRUE(UpdateUntil(VIDEO_RELEASED));
            EXPECT_EQ(Video_Player()->lastStatus, int32_t(0x80004005u));
            EXPECT_FALSE(Video_Player()->HasSession());
        }
        EXPECT_TRUE(NoDecoderLeft());
        Video_Shutdown();
    }
}

// Shutdown does not wait for a decoder that neither sends nor leaves when its commands end, and
// does not lean on the wait either: that is set far beyond the test's run.
TEST_F(VideoPlayerTest, ShutdownKillsADecoderThatIgnoresTheClose) {
    Video_SetDecoderWait(3600 * 1000);
    UseFakeDecoder("stalls-playing");
    Video_Open(Fixture("silent.mp4"));
    ASSERT_NE(Video_Player(), nullptr);
    ASSERT_TRUE(Eventually([] { return Video_Player()->state == VIDEO_PLAYING; }));
    Video_Shutdown();
    EXPECT_TRUE(NoDecoderLeft());
}

}  // namespace
