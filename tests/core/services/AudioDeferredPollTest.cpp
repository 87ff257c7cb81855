#include "audio/AudioEngineSupport.h"
#include "audio/OggFixtures.h"

#include "audio/ogg/OggAudio.h"
#include "audio/ogg/OggChannel.h"
#include "core/rooms/DeferredChanges.h"

#include <chrono>
#include <thread>

namespace {

using AudioDeferredPoll = AudioEngineTest;

// Once polling has taken over from the stream threads, the passes that apply a step's deferred
// changes are what move the streams on.
TEST_F(AudioDeferredPoll, PollingStreamsAreServicedWhereDeferredChangesAreApplied) {
    const std::vector<uint8_t> tone = ReadOggFixture("tone2.ogg");
    ASSERT_FALSE(tone.empty());
    COggAudio::MainThreadPolling = true;
    ASSERT_TRUE(Load({{"music", false, 102, "music.ogg", 1.0f, 0, 0}}, {tone}));
    Audio_Init();
    Audio_PrepareSounds();
    const int32_t voiceId = PlayPlain(0, 1.0f, true);
    ASSERT_GT(voiceId, 0);
    const SOggChannel* channel = COggAudio::FindChannel(Audio_FindVoice(voiceId)->sourceSlot);
    ASSERT_NE(channel, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(channel->state, SOggChannel::Idle) << "nothing polls on its own";
    // The main thread's polls keep their own interval, so a pass may come too early for one.
    for (int32_t pass = 0; pass < 400 && channel->fillCount < 4; ++pass) {
        Run_ApplyDeferredChanges();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(channel->state, SOggChannel::Looping);
    EXPECT_GE(channel->fillCount, 4) << "refilled pass after pass";
    COggAudio::MainThreadPolling = false;
}

}  // namespace
