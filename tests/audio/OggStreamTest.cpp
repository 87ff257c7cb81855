#include "AudioEngineSupport.h"
#include "OggFixtures.h"

#include "audio/mixer/ALCDevice.h"
#include "audio/ogg/OggAudio.h"
#include "audio/ogg/OggDecode.h"
#include "audio/ogg/OggStreamThread.h"
#include "data/files/SavePaths.h"
#include "runtime/memory/MemoryManager.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {

constexpr int32_t kRate = 44100;

// The engine on the dummy output with one WAV sound; streamed sounds are the test's own records
// over fixture bytes, played on voices the test holds. Unless a test starts the stream threads,
// the main thread polls (no thread runs), so each poll is one deterministic step.
class OggStreamTest : public AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        COggAudio::MainThreadPolling = true;
        StartWithSounds(1, 0.1);
    }

    void TearDown() override {
        AudioEngineTest::TearDown();
        COggAudio::MainThreadPolling = false;
    }

    // A compressed sound over bytes that the test keeps alive.
    void UseBytes(const std::vector<uint8_t>& bytes) {
        bytes_ = bytes;
        sound_.compressed = true;
        sound_.oggData = bytes_.data();
        sound_.oggSize = int32_t(bytes_.size());
    }

    // Hands the sound to slot 0's channel on the test's voice.
    int32_t Play(double loopStart = 0.0, double loopEnd = 0.0, bool loop = false, float offset = 0.0f) {
        voice_.sourceSlot = 0;
        voice_.loop = loop;
        voice_.loopStart = loopStart;
        voice_.loopEnd = loopEnd;
        voice_.offset = offset;
        voice_.ogg = true;
        voice_.active = true;
        // A start after the last block begins that late in the next one; these start at once.
        Mixer_SetTickTime(0);
        return COggAudio::PlaySound(&sound_, &voice_, -1);
    }

    static OggStreamThread* Thread0() { return COggAudio::GetStreamThread(0); }
    static SOggChannel* Channel0() { return COggAudio::FindChannel(0); }
    static void Poll() { OggStream_Poll(Thread0()); }

    static int32_t SourceInt(int32_t param) {
        int32_t value = 0;
        alGetSourcei(Audio_SourceId(0), param, &value);
        return value;
    }

    // Replaces the output with a mono 16-bit device at the stream's rate that only the test mixes.
    static ALCdevice_struct* ManualDevice() {
        ALCcontext* context = alcGetCurrentContext();
        alcCloseDevice(context->device);
        auto* device = new ALCdevice_struct;
        device->format = AL_FORMAT_MONO16;
        device->frequency = kRate;
        Mixer_BuildPanningTable(device);
        context->device = device;
        return device;
    }

    std::vector<uint8_t> bytes_;
    cAudio_Sound sound_;
    CNoise voice_;
};

// Played through the mixer, a looping stream gives exactly the samples of the whole decode: the
// stream up to the loop end, then the region again and again.
TEST_F(OggStreamTest, AStreamedLoopPlaysTheSamplesOfTheWholeDecode) {
    UseBytes(ReadOggFixture("long1.ogg"));
    cAudio_Sound whole;
    whole.oggData = bytes_.data();
    whole.oggSize = int32_t(bytes_.size());
    whole.mixerBuffer = DecompressOgg(&whole);
    ALCcontext* context = alcGetCurrentContext();
    const int16_t* decoded = nullptr;
    for (MixerBuffer* b = context->bufferHead; b; b = b->next) {
        if (b->id == whole.mixerBuffer) decoded = reinterpret_cast<const int16_t*>(b->data);
    }
    ASSERT_NE(decoded, nullptr);

    ALCdevice_struct* device = ManualDevice();
    ASSERT_EQ(Play(1.0, 1.5, true), 0);
    Poll();
    alSourcei(Audio_SourceId(0), AL_SOURCE_UNPANNED, 1);
    ASSERT_EQ(SourceInt(AL_SOURCE_STATE), AL_PLAYING);

    constexpr int32_t kStart = kRate, kEnd = kRate * 3 / 2;
    std::vector<int16_t> expected(decoded, decoded + kEnd);
    for (int wrap = 0; wrap < 2; ++wrap) expected.insert(expected.end(), decoded + kStart, decoded + kEnd);
    expected.insert(expected.end(), decoded + kStart, decoded + kStart + 1000);

    std::vector<int16_t> played;
    std::vector<int16_t> block(1024);
    while (played.size() < expected.size()) {
        Mixer_MixBlock(device, block.data(), int32_t(block.size()));
        Mixer_Advance(device, int32_t(block.size()));
        played.insert(played.end(), block.begin(), block.end());
        Poll();
    }
    played.resize(expected.size());
    int64_t firstDifference = -1;
    for (size_t i = 0; i < expected.size() && firstDifference < 0; ++i) {
        if (played[i] != expected[i]) firstDifference = int64_t(i);
    }
    EXPECT_EQ(firstDifference, -1);
}

// Every fill that reaches the loop end seeks back to the loop start and marks the frame of the
// buffer from which the stream continues there; no fill leaves the region once inside it.
TEST_F(OggStreamTest, FillsWrapAtTheLoopEndWithAMarker) {
    UseBytes(ReadOggFixture("long1.ogg"));
    Play(1.0, 3.0, true);
    Poll();
    SOggChannel* channel = Channel0();
    ASSERT_EQ(channel->state, SOggChannel::Looping);
    EXPECT_EQ(channel->loopStart, 44100);
    EXPECT_EQ(channel->loopEnd, 132300);
    int32_t spare = 0;
    alGenBuffers(1, &spare);
    int wraps = 0;
    for (int fill = 0; fill < 40; ++fill) ASSERT_EQ(channel->Fill(Thread0(), spare, true), 16384);
    ASSERT_GE(channel->markers.size(), 40u);
    for (const std::vector<OggMarker>& list : channel->markers) {
        for (size_t m = 1; m < list.size(); ++m) {
            // The frames before the marker took the stream from the previous marker to the loop end.
            EXPECT_EQ(list[m - 1].streamPosition + (list[m].bufferOffset - list[m - 1].bufferOffset), 132300);
            EXPECT_EQ(list[m].streamPosition, 44100);
            ++wraps;
        }
        for (const OggMarker& marker : list) EXPECT_LT(marker.streamPosition, 132300);
    }
    // 42 fills of 8192 frames reach frame 344,064 of playback: wraps at 132,300, 220,500 and 308,700.
    EXPECT_EQ(wraps, 3);
    EXPECT_GE(channel->streamPosition, 44100);
    EXPECT_LT(channel->streamPosition, 132300);
}

// Loop points follow the open stream's rate and keep start < end within the stream.
TEST_F(OggStreamTest, LoopPointsStayInsideTheStream) {
    UseBytes(ReadOggFixture("long1.ogg"));
    Play();
    Poll();
    struct Case {
        const char* what;
        double start, end;
        int64_t loopStart, loopEnd;
    };
    const Case cases[] = {
        {"end 0 is the total length", 0.0, 0.0, 0, 176400},
        {"whole seconds", 1.0, 2.0, 44100, 88200},
        {"end before start moves past the start", 2.0, 0.5, 88200, 88201},
        {"a start beyond the stream holds the last sample, and the end follows it", 9.0, 3.0, 176399, 176400},
        {"negative start is 0, end beyond the stream is the total", -1.0, 99.0, 0, 176400},
    };
    for (const Case& c : cases) {
        // As the voice's loop points reach a channel: the start first, against the previous end.
        COggAudio::SetLoopEnd(0, 0.0);
        COggAudio::SetLoopStart(0, 0.0);
        COggAudio::SetLoopStart(0, c.start);
        COggAudio::SetLoopEnd(0, c.end);
        COggAudio::SetLoopStart(0, c.start);
        EXPECT_EQ(Channel0()->loopStart, c.loopStart) << c.what;
        EXPECT_EQ(Channel0()->loopEnd, c.loopEnd) << c.what;
    }
}

// Commands taken up by the poll: a start beyond the end decodes nothing and ends; a pause given
// before the play is taken up is dropped; a stop on a channel never opened only ends it; a seek
// restarts the buffers from the new position.
TEST_F(OggStreamTest, CommandsTakeEffectAtThePoll) {
    UseBytes(ReadOggFixture("long1.ogg"));

    Play(0.0, 0.0, false, 10.0f);
    EXPECT_TRUE(Channel0()->active);
    Poll();
    EXPECT_EQ(Channel0()->state, SOggChannel::Idle);
    EXPECT_FALSE(Channel0()->active);
    EXPECT_EQ(SourceInt(AL_BUFFERS_QUEUED), 0);

    Play();
    COggAudio::Pause(0);
    Poll();
    EXPECT_EQ(SourceInt(AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(SourceInt(AL_BUFFERS_QUEUED), 2);
    COggAudio::Pause(0);
    EXPECT_EQ(SourceInt(AL_SOURCE_STATE), AL_PAUSED);

    COggAudio::SetPosition(0, 2.0f);
    Poll();
    EXPECT_EQ(SourceInt(AL_SOURCE_STATE), AL_PAUSED);
    ASSERT_FALSE(Channel0()->markers.empty());
    EXPECT_EQ(Channel0()->markers.front().front().streamPosition, 88200);
    COggAudio::Resume(0, &voice_);
    EXPECT_EQ(SourceInt(AL_SOURCE_STATE), AL_PLAYING);

    COggAudio::Stop(0);
    Poll();
    EXPECT_EQ(Channel0()->state, SOggChannel::Idle);
    EXPECT_FALSE(Channel0()->active);
    EXPECT_EQ(SourceInt(AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(SourceInt(AL_BUFFERS_QUEUED), 0);

    // Slot 4 is thread 0's second channel, never opened.
    SOggChannel* unopened = COggAudio::FindChannel(4);
    ASSERT_NE(unopened, nullptr);
    unopened->active = true;
    COggAudio::Stop(4);
    Poll();
    EXPECT_FALSE(unopened->active);
    EXPECT_EQ(unopened->state, SOggChannel::Idle);
    int32_t state = 0;
    alGetSourcei(Audio_SourceId(4), AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_INITIAL);
}

// Streams that cannot be opened or decoded end their channel, and the next update logs why;
// a streamed sound without its file is refused at once.
TEST_F(OggStreamTest, BrokenStreamsEndWithTheirErrorLogged) {
    const std::vector<uint8_t> good = ReadOggFixture("long1.ogg");
    ASSERT_GT(good.size(), 4000u);
    std::vector<uint8_t> scrambled = good;
    for (size_t i = 3000; i < scrambled.size(); i += 5) scrambled[i] ^= 0xA5;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* logged;
    };
    const Case cases[] = {
        {"garbage", std::vector<uint8_t>(4096, 0x5A), "ov_open_callbacks returned"},
        {"headers cut", std::vector<uint8_t>(good.begin(), good.begin() + 60), "ov_open_callbacks returned"},
        {"no bytes", {}, "ov_open_callbacks returned"},
        {"scrambled body", scrambled, nullptr},
        {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)), nullptr},
    };
    for (const Case& c : cases) {
        ReportCapture capture;
        UseBytes(c.bytes);
        Play();
        for (int poll = 0; poll < 100 && Channel0()->active; ++poll) {
            Poll();
            // Play what is queued at once, so the stream reaches its end.
            alSourceStop(Audio_SourceId(0));
        }
        EXPECT_FALSE(Channel0()->active) << c.what;
        EXPECT_EQ(Channel0()->state, SOggChannel::Idle) << c.what;
        COggAudio::Update(VoiceTable);
        if (c.logged) {
            EXPECT_TRUE(Logged(capture, "Error (thread index 0): ")) << c.what;
            EXPECT_TRUE(Logged(capture, c.logged)) << c.what;
        }
    }

    ReportCapture capture;
    cAudio_Sound missing;
    missing.streamed = true;
    EXPECT_EQ(COggAudio::PlaySound(&missing, &voice_, -1), -1);
    EXPECT_TRUE(Logged(capture, "COggAudio::PlaySound- could not find audio file for sound"));
}

// A streamed sound finds its file beside the game, reads its info from it and streams from it;
// a missing file is reported with the path tried.
TEST_F(OggStreamTest, StreamedSoundsReadTheirFileBesideTheGame) {
    SavePaths_SetGameDirectory(std::string(OGG_FIXTURE_DIR) + "/");
    sound_.streamed = true;
    sound_.fileName = MemoryManager_StrDup("tone2.ogg");
    COggAudio::ReadSoundInfo(&sound_);
    ASSERT_NE(sound_.resolvedPath, nullptr);
    EXPECT_FLOAT_EQ(sound_.length, 1.0f);
    EXPECT_EQ(sound_.sampleRate, 44100);
    EXPECT_EQ(sound_.channels, 2);
    ASSERT_EQ(Play(), 0);
    Poll();
    EXPECT_EQ(Channel0()->state, SOggChannel::Playing);
    EXPECT_EQ(SourceInt(AL_BUFFERS_QUEUED), 2);

    ReportCapture capture;
    cAudio_Sound missing;
    missing.streamed = true;
    missing.fileName = MemoryManager_StrDup("absent.ogg");
    COggAudio::ReadSoundInfo(&missing);
    EXPECT_TRUE(Logged(capture, "can't find file for absent.ogg at "));
    EXPECT_EQ(missing.resolvedPath, nullptr);
    EXPECT_EQ(missing.sampleRate, 0);
    SavePaths_SetGameDirectory("");
}

// A compressed sound of the data file plays on its own stream thread through the ordinary voice
// calls; the tick releases the voice once the stream has played out, and a stop ends it early.
// The same runs on the main thread once polling has taken over (no stream thread starts then).
class OggStreamThreadTest : public AudioEngineTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        COggAudio::MainThreadPolling = GetParam();
    }
    void TearDown() override {
        AudioEngineTest::TearDown();
        COggAudio::MainThreadPolling = false;
    }
};

INSTANTIATE_TEST_SUITE_P(ThreadsAndPolling, OggStreamThreadTest, ::testing::Bool());

TEST_P(OggStreamThreadTest, ACompressedSoundStreamsUntilItsEnd) {
    const std::vector<uint8_t> tone = ReadOggFixture("tone2.ogg");
    ASSERT_TRUE(Load({{"music", false, 102, "music.ogg", 1.0f, 0, 0}, {"loop", false, 102, "loop.ogg", 1.0f, 0, 0}},
                     {tone}));
    Audio_Init();
    Audio_PrepareSounds();
    ReportCapture capture;
    const int32_t once = PlayPlain(0);
    const int32_t looping = PlayPlain(1, 1.0f, true);
    ASSERT_GT(once, 0);
    ASSERT_GT(looping, 0);
    EXPECT_TRUE(Audio_IsPlaying(once));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Audio_IsPlaying(once) && std::chrono::steady_clock::now() < until) {
        Audio_Tick();
        Audio_OggMainThreadPoll();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(Audio_IsPlaying(once));
    EXPECT_TRUE(Audio_IsPlaying(looping));
    const int32_t slot = Audio_FindVoice(looping)->sourceSlot;
    const SOggChannel* channel = COggAudio::FindChannel(slot);
    ASSERT_NE(channel, nullptr);
    {
        // The count belongs to the poll, which may be running on the stream thread right now.
        const std::lock_guard<std::mutex> poll(COggAudio::GetStreamThread(slot)->pollMutex);
        EXPECT_GT(channel->fillCount, 2);
    }

    Audio_StopSound(looping);
    for (int tick = 0; tick < 500 && Audio_IsPlaying(looping); ++tick) {
        Audio_Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(Audio_IsPlaying(looping));
    EXPECT_FALSE(Logged(capture, "Error (thread index"));
    for (int32_t t = 0; t < COggAudio::ThreadCount(); ++t) {
        const OggStreamThread* thread = COggAudio::GetStreamThread(t);
        EXPECT_EQ(thread->thread.handle != 0, !GetParam()) << t;
    }
}

}  // namespace
