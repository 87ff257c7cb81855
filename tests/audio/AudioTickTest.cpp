/*
 * Steps Audio_Tick by hand and checks what a tick changes and what it posts. The playback tests
 * start the audio, play a voice, tick, and then read the voice, its emitter or the posted events,
 * which ties an effect to the tick that causes it. The recording tests come from the input side:
 * samples waiting in a capture device must turn into an event that carries their bytes, once from
 * a counted device put straight into RecordingTable and once from SDL's disk driver reading a
 * file.
 */
#include "ScriptSoundsSupport.h"

#include "audio/mixer/CaptureDevice.h"
#include "audio/Emitter.h"
#include "audio/recording/Recording.h"

#include <cstdio>
#include <fstream>

#include <unistd.h>

namespace {

using AudioTick = ScriptSoundsTest;
using Recordings = ScriptSoundsTest;

// A capture device that has exactly `available` samples waiting, each its own index.
struct CountedCapture final : ALCdevice_struct {
    int32_t available = 0;
    int32_t AvailableSamples() override { return available; }
    // The result is in bytes, not samples: 1601 samples return 3202. Since a sample's value is its
    // index, a test can tell from the last value how far the copy went.
    int32_t CaptureSamples(void* buffer, int32_t samples) override {
        auto* out = static_cast<int16_t*>(buffer);
        for (int32_t i = 0; i < samples; ++i) out[i] = int16_t(i);
        available -= samples;
        return samples * 2;
    }
};

// A stop takes effect over two ticks: the voice is still active after the first and inactive after
// the second. It plays looped, so it cannot run out by itself and the end must come from the stop,
// as was_stopped says. The events are read after a third tick, by which time exactly one must have
// been posted.
TEST_F(AudioTick, AFadedVoiceEndsOnTheSecondTickAndReportsItselfStopped) {
    StartWithSounds(1);
    const int32_t voiceId = PlayPlain(0, 1.0f, true);
    CNoise* voice = Audio_FindVoice(voiceId);
    Audio_StopSound(voiceId);
    Audio_Tick();
    EXPECT_TRUE(voice->active);
    Audio_Tick();
    EXPECT_FALSE(voice->active);
    Audio_Tick();
    const auto ends = EventsOf(ASYNC_EVENT_AUDIO_PLAYBACK_ENDED);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].numbers.at("sound_id"), voiceId);
    EXPECT_EQ(ends[0].numbers.at("was_stopped"), 1.0);
}

// The looped voice is still playing when Audio_Quit runs. Its end must not be carried over, or the
// first tick of the next start would report a voice of the session before.
TEST_F(AudioTick, AVoiceStillPlayingAtQuitPostsNothingIntoTheNextStart) {
    StartWithSounds(1);
    PlayPlain(0, 1.0f, true);
    Audio_Quit();
    StartWithSounds(1);
    Audio_Tick();
    EXPECT_TRUE(EventsOf(ASYNC_EVENT_AUDIO_PLAYBACK_ENDED).empty());
}

TEST_F(AudioTick, ALaterStartTimesItsBlocksFromItsOwnFirstTick) {
    StartWithSounds(1);
    PlayPlain(0);
    ASSERT_TRUE(TickUntil([] { return Mixer_GetLastMixTime() != 0; }));
    Audio_Quit();
    // The clock now stands still at 1, so a last mix time of 1 is the new start's own reading, not
    // one kept from the first session.
    AudioClock_SetSource([] { return int64_t{1}; });
    StartWithSounds(1);
    Audio_Tick();
    const int64_t lastMix = Mixer_GetLastMixTime();
    AudioClock_SetSource(nullptr);
    EXPECT_EQ(lastMix, 1);
}

TEST_F(AudioTick, AFinishedVoiceLeavesItsEmitterAtTheNextTick) {
    StartWithSounds(1, 0.02);
    const int32_t e = Audio_CreateEmitter();
    SPlaySoundParams params;
    params.InitOnEmitter(0, e, 1.0f, false);
    const int32_t voiceId = SPlaySoundParams::Play(params);
    CNoise* voice = Audio_FindVoice(voiceId);
    ASSERT_NE(voice, nullptr);
    const CEmitter* emitter = Audio_GetEmitter(e);
    auto listed = [&] {
        for (int64_t i = 0; i < emitter->voices.count; ++i) {
            if (emitter->voices.items[i] == voice) return true;
        }
        return false;
    };
    EXPECT_TRUE(listed());
    int32_t state = AL_PLAYING;
    // Waits up to 5 seconds (1000 polls of 5 ms) for the source to stop, without ticking, so that
    // the emitter's list can be checked between the end of the sound and the next tick.
    for (int32_t i = 0; i < 1000 && state == AL_PLAYING; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        alGetSourcei(voice->Source(), AL_SOURCE_STATE, &state);
    }
    ASSERT_EQ(state, AL_STOPPED);
    EXPECT_TRUE(listed()) << "nothing but the tick takes it out";
    Audio_Tick();
    EXPECT_FALSE(listed());
    EXPECT_FALSE(voice->active);
    EXPECT_EQ(voice->emitter, nullptr);
}

// Exactly a tenth of a second waiting is left for a later tick; one sample more is delivered.
TEST_F(Recordings, TheTickDeliversMoreThanATenthOfASecond) {
    auto* device = new CountedCapture;
    auto* info = new SRecordingInfo;
    info->sampleRate = CAPTURE_RATE;
    info->format = AL_FORMAT_MONO16;
    info->recording = true;
    info->captureDevice = device;
    // The recording sits in slot 1 rather than 0, so channel_index has to come from the slot.
    RecordingTable.SetLength(2);
    RecordingTable.items[1] = info;
    device->available = 1600;
    Audio_Tick();
    EXPECT_TRUE(EventsOf(73).empty());
    device->available = 1601;
    Audio_Tick();
    const auto events = EventsOf(73);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].numbers.at("data_len"), 3202);
    EXPECT_EQ(events[0].numbers.at("channel_index"), 1);
    ASSERT_EQ(events[0].bufferBytes.size(), 3202u);
    int16_t last = 0;
    // With 1601 samples the last one starts at byte 3200 and holds its index, 1600.
    std::memcpy(&last, events[0].bufferBytes.data() + 3200, 2);
    EXPECT_EQ(last, 1600);
    EXPECT_EQ(device->available, 0);
}

// The disk driver reads its capture input file, converted to 16000 Hz mono, as fast as it can.
TEST_F(Recordings, TheDiskDriversInputComesBackThroughTheTick) {
    const std::string input = ::testing::TempDir() + std::to_string(getpid()) + "_record_in.raw";
    std::vector<float> recorded(8000);
    // The values run from -100/128 to 99/128, which floats hold exactly. The cast to a signed type
    // comes before the subtraction, as an unsigned one would wrap below 100.
    for (size_t i = 0; i < recorded.size(); ++i) recorded[i] = float(int32_t(i % 200) - 100) / 128.0f;
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(recorded.data()), std::streamsize(recorded.size() * sizeof(float)));
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", input.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    ReportCapture capture;
    const int32_t count = Audio_EnumerateRecorders();
    ASSERT_GE(count, 1);
    const int32_t info = Audio_GetRecorderInfo(0);
    ASSERT_GE(info, 0);
    DS_DestroyMapByIndex(info);
    // The two calls word their refusals differently: one past the last device is "no longer
    // attached" here but "not available" when recording starts, and two past is "not available"
    // here but "out of range" there.
    EXPECT_EQ(Audio_GetRecorderInfo(count), -1);
    EXPECT_TRUE(Logged(capture, "audio_get_recorder_info: device " + std::to_string(count) + " no longer attached"));
    EXPECT_EQ(Audio_GetRecorderInfo(count + 1), -1);
    EXPECT_TRUE(Logged(capture, "audio_get_recorder_info: device " + std::to_string(count + 1) + " not available"));
    EXPECT_EQ(Audio_StartRecording(count + 1), -1);
    EXPECT_TRUE(Logged(capture, "audio_start_recording: device " + std::to_string(count + 1) + " out of range"));
    EXPECT_EQ(Audio_StartRecording(count), -1);
    EXPECT_TRUE(Logged(capture, "audio_start_recording: device " + std::to_string(count) + " not available"));

    const int32_t id = Audio_StartRecording(0);
    ASSERT_EQ(id, 0);
    EXPECT_EQ(Audio_StartRecording(0), -1);
    EXPECT_TRUE(Logged(capture, "audio_start_recording: device 0 already recording"));
    ASSERT_TRUE(TickUntil([&] { return !EventsOf(73).empty(); }));
    const PostedAudioEvent event = EventsOf(73).front();
    EXPECT_GT(event.numbers.at("data_len"), 3200);
    EXPECT_EQ(event.numbers.at("data_len"), double(event.bufferBytes.size()));
    EXPECT_EQ(event.numbers.at("channel_index"), 0);
    // The conversion truncates: the first sample, -0.78125, times 32767 is -25599.2 and arrives as
    // -25599.
    for (size_t i = 0; i < 200 && 2 * i + 1 < event.bufferBytes.size(); ++i) {
        int16_t sample = 0;
        std::memcpy(&sample, event.bufferBytes.data() + 2 * i, 2);
        ASSERT_EQ(sample, int16_t(recorded[i] * 32767.0f)) << i;
    }
    // Stopping returns 0 and empties slot 0, so a second stop with the same id finds nothing and
    // returns -1.
    EXPECT_EQ(Audio_StopRecording(id), 0);
    EXPECT_EQ(RecordingTable.items[0], nullptr);
    EXPECT_EQ(Audio_StopRecording(id), -1);
    EXPECT_TRUE(Logged(capture, "audio_stop_recording : recorder 0 is not currently recording"));
    unsetenv("SDL_DISKAUDIOFILEIN");
    unsetenv("SDL_DISKAUDIODELAY");
    std::remove(input.c_str());
}

}  // namespace
