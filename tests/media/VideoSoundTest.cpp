#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioTestSupport.h"
#include "media/VideoPlayer.h"
#include "media/VideoSound.h"

namespace {

int64_t g_VideoNow = 0;
int64_t VideoClock() { return g_VideoNow; }

// The reader queues sound on its own thread: checks are retried with sleeps, bounded so that a
// fault fails instead of hanging.
template <typename Check>
bool Eventually(Check check) {
    for (int attempt = 0; attempt < 2000; ++attempt) {
        if (check()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return check();
}

class VideoSoundTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        setenv("RUNNER_VIDEO_DECODER", VIDEO_DECODER_PATH, 1);
        Video_SetClockSource(VideoClock);
    }
    void TearDown() override {
        Video_Shutdown();
        Video_SetClockSource(nullptr);
        AudioTest::TearDown();
    }
};

TEST_F(VideoSoundTest, TheToneIsMixedFromASourceOfThePlayersOwn) {
    Video_Open(std::string(VIDEO_FIXTURE_DIR) + "/tone.mp4");
    VideoPlayer* player = Video_Player();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->HasVolume());
    player->SetVolume(0.5);
    EXPECT_FLOAT_EQ(player->Volume(), 0.5f);
    ASSERT_TRUE(Eventually([] { return Video_Player()->state == VIDEO_PLAYING; }));
    // The mixer plays what the reader queued: a tenth of a second at a time, until a buffer is done.
    ASSERT_TRUE(Eventually([&] {
        MixFloats(4800);
        Mixer_Advance(device_, 4800);
        return player->PlayedSoundBuffers() > 0;
    }));
}

// The reader fills its message with the next one as soon as it has queued a piece of sound: the
// mixer plays the samples as they were queued, whatever becomes of the bytes they came from.
TEST_F(VideoSoundTest, APieceIsPlayedAsQueuedAfterItsBytesAreReused) {
    VideoSound sound;
    ASSERT_TRUE(sound.Create(48000, 1));
    std::vector<int16_t> message(4800, 16384);
    sound.Queue(reinterpret_cast<const uint8_t*>(message.data()), message.size() * sizeof(int16_t));
    std::fill(message.begin(), message.end(), int16_t(0));
    const std::vector<float> out = MixFloats(480);
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.25f);
}

TEST_F(VideoSoundTest, ASilentClipHasNoVolumeService) {
    Video_Open(std::string(VIDEO_FIXTURE_DIR) + "/silent.mp4");
    ASSERT_NE(Video_Player(), nullptr);
    EXPECT_FALSE(Video_Player()->HasVolume());
    Video_Player()->SetVolume(0.25);
    Video_Update();
    EXPECT_EQ(Video_Player()->appliedVolume, -1) << "nothing to apply it to";
}

}  // namespace
