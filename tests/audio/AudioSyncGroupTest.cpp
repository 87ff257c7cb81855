#include "AudioEngineSupport.h"
#include "OggFixtures.h"

#include "audio/mixer/ALCDevice.h"
#include "audio/ogg/AudioSyncGroup.h"
#include "audio/ogg/OggAudio.h"
#include "audio/ogg/OggDecode.h"
#include "graphics/drawing/DebugDraw.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Sync groups on the engine; the fixture's sounds are compressed Ogg records over fixture bytes.
class AudioSyncGroupTest : public AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        StartWithSounds(1, 0.1);
        for (const char* name : {"tone1.ogg", "long1.ogg", "tone2.ogg"}) {
            bytes_.push_back(ReadOggFixture(name));
            ASSERT_FALSE(bytes_.back().empty()) << name;
        }
        for (size_t i = 0; i < bytes_.size(); ++i) {
            sounds_[i].compressed = true;
            sounds_[i].oggData = bytes_[i].data();
            sounds_[i].oggSize = int32_t(bytes_[i].size());
        }
    }

    // Stops the output's own mixing, so that only the test plays the sources.
    static void StopOutput() {
        ALCcontext* context = alcGetCurrentContext();
        alcCloseDevice(context->device);
        auto* device = new ALCdevice_struct;
        device->format = AL_FORMAT_STEREO16;
        device->frequency = 44100;
        Mixer_BuildPanningTable(device);
        context->device = device;
    }

    // A group whose tracks the test drives on its own thread: no sync thread runs.
    static std::unique_ptr<AudioSyncGroup> DrivenGroup(bool loop, std::initializer_list<cAudio_Sound*> tracks) {
        auto group = std::make_unique<AudioSyncGroup>(0, loop, 32);
        group->CreateMixerObjects();
        for (cAudio_Sound* sound : tracks) group->tracks[group->added++].sound = sound;
        return group;
    }

    template <typename Done>
    static bool WaitFor(Done done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    }

    std::vector<std::vector<uint8_t>> bytes_;
    cAudio_Sound sounds_[3];
};

// Looping tracks of one second and four seconds each go back to their own start; the group's
// position is the further track's, and the first block holds both tracks summed.
TEST_F(AudioSyncGroupTest, LoopingTracksWrapIndependently) {
    StopOutput();
    auto group = DrivenGroup(true, {&sounds_[0], &sounds_[1]});
    group->StartPlaying();
    ASSERT_EQ(group->state, AudioSyncGroup::Playing);
    EXPECT_EQ(group->format, AL_FORMAT_MONO16);
    EXPECT_EQ(group->rate, 44100);
    EXPECT_EQ(Mixer_SourceInt(group->source, AL_BUFFERS_QUEUED), 2);
    // Start decoded two blocks of 8,192 samples; four more make 49,152 samples.
    for (int block = 0; block < 4; ++block) group->MixTracks();
    EXPECT_EQ(group->tracks[0].trackPosition, 49152 - 44100);
    EXPECT_EQ(group->tracks[1].trackPosition, 49152);
    EXPECT_EQ(group->position, 49152);
    EXPECT_EQ(group->tracks[0].state, SOggChannel::Looping);
    EXPECT_TRUE(group->tracks[0].active);
}

// A track whose sound's gain falls from 1 to 0 between two blocks fades linearly over the block,
// sample by sample, from the samples of the whole decode.
TEST_F(AudioSyncGroupTest, AGainChangeRampsOverOneBlock) {
    StopOutput();
    cAudio_Sound whole;
    whole.oggData = bytes_[0].data();
    whole.oggSize = int32_t(bytes_[0].size());
    whole.mixerBuffer = DecompressOgg(&whole);
    const int16_t* decoded = nullptr;
    for (MixerBuffer* b = alcGetCurrentContext()->bufferHead; b; b = b->next) {
        if (b->id == whole.mixerBuffer) decoded = reinterpret_cast<const int16_t*>(b->data);
    }
    ASSERT_NE(decoded, nullptr);

    auto group = DrivenGroup(false, {&sounds_[0]});
    group->StartPlaying();
    AudioGainRamp::Init(&sounds_[0].gain, 0.0f);
    std::memset(group->halves[group->half], 0, kOggHalfBytes);
    group->MixTracks();
    const int16_t* mixed = group->halves[group->half];
    constexpr int32_t n = 8192;
    int32_t mismatches = 0;
    for (int32_t i = 0; i < n; ++i) {
        const float gain = 1.0f + (0.0f - 1.0f) * float(i) / float(n);
        const auto expected = int16_t(std::clamp(gain * float(decoded[16384 + i]), -32767.0f, 32767.0f));
        if (mixed[i] != expected) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(std::abs(int(mixed[10])), 1000);
    EXPECT_LT(std::abs(int(mixed[n - 1])), 10);
}

// The position takes the queued, unplayed blocks off the decoded position: two stereo blocks of
// 4,096 frames each, then what the source has played.
TEST_F(AudioSyncGroupTest, PositionCountsOnlyWhatHasPlayed) {
    StopOutput();
    auto group = DrivenGroup(false, {&sounds_[2]});
    EXPECT_EQ(group->Position(), -1.0f);
    group->StartPlaying();
    ASSERT_EQ(group->format, AL_FORMAT_STEREO16);
    EXPECT_EQ(group->position, 8192);
    EXPECT_EQ(Mixer_SourceInt(group->source, AL_BUFFERS_PROCESSED), 0);
    EXPECT_FLOAT_EQ(group->Position(), 0.0f);
    ALCcontext* context = alcGetCurrentContext();
    std::vector<int16_t> out(2 * 1000);
    Mixer_SetTickTime(0);
    Mixer_MixBlock(context->device, out.data(), 1000);
    Mixer_Advance(context->device, 1000);
    EXPECT_FLOAT_EQ(group->Position(), float((8192.0 + 1000.0 - 8192.0) / 44100.0));
}

// The group's thread: a start without tracks does nothing; with tracks it plays, a pause still
// counts as playing, a second start while playing does not restart it, and a stop ends it.
TEST_F(AudioSyncGroupTest, CommandsDriveTheGroupThread) {
    const int32_t index = COggAudio::CreateSyncGroup(true);
    AudioSyncGroup* group = COggAudio::FindSyncGroup(index);
    ASSERT_NE(group, nullptr);
    COggAudio::StartSyncGroup(index);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(COggAudio::IsSyncGroupPlaying(index));

    EXPECT_EQ(COggAudio::PlaySound(&sounds_[0], nullptr, index), 0);
    EXPECT_EQ(COggAudio::PlaySound(&sounds_[1], nullptr, index), 1);
    COggAudio::StartSyncGroup(index);
    ASSERT_TRUE(WaitFor([&] { return COggAudio::IsSyncGroupPlaying(index); }));
    ASSERT_TRUE(WaitFor([&] { return COggAudio::GetSyncGroupPosition(index) > 0.2f; }));
    const float before = COggAudio::GetSyncGroupPosition(index);
    COggAudio::StartSyncGroup(index);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(COggAudio::GetSyncGroupPosition(index), before);

    COggAudio::PauseSyncGroup(index);
    ASSERT_TRUE(WaitFor([&] { return COggAudio::IsSyncGroupPaused(index); }));
    EXPECT_TRUE(COggAudio::IsSyncGroupPlaying(index));
    COggAudio::ResumeSyncGroup(index);
    ASSERT_TRUE(WaitFor([&] { return !COggAudio::IsSyncGroupPaused(index); }));
    COggAudio::StopSyncGroup(index);
    ASSERT_TRUE(WaitFor([&] { return !COggAudio::IsSyncGroupPlaying(index); }));

    EXPECT_FALSE(COggAudio::IsSyncGroupPlaying(index + 1));
    EXPECT_EQ(COggAudio::GetSyncGroupPosition(index + 1), -1.0f);
    COggAudio::DestroySyncGroup(index);
    EXPECT_EQ(COggAudio::FindSyncGroup(index), nullptr);
}

// A full group refuses a 33rd track with a warning; a track that cannot be opened fails the
// group, which the next update logs and destroys.
TEST_F(AudioSyncGroupTest, FullAndFailedGroups) {
    ReportCapture capture;
    const int32_t full = COggAudio::CreateSyncGroup(false);
    for (int32_t i = 0; i < 32; ++i) ASSERT_EQ(COggAudio::PlaySound(&sounds_[0], nullptr, full), i);
    EXPECT_EQ(COggAudio::PlaySound(&sounds_[0], nullptr, full), 32);
    EXPECT_TRUE(Logged(capture, "Warning: Audio sync groups cannot contain more than 32 tracks.\n"));
    EXPECT_EQ(COggAudio::FindSyncGroup(full)->added, 32);

    const std::vector<uint8_t> garbage(2048, 0x33);
    cAudio_Sound broken;
    broken.compressed = true;
    broken.oggData = garbage.data();
    broken.oggSize = int32_t(garbage.size());
    const int32_t failing = COggAudio::CreateSyncGroup(false);
    EXPECT_NE(failing, full);
    COggAudio::PlaySound(&sounds_[0], nullptr, failing);
    COggAudio::PlaySound(&broken, nullptr, failing);
    COggAudio::StartSyncGroup(failing);
    ASSERT_TRUE(WaitFor([&] {
        COggAudio::Update(VoiceTable);
        return COggAudio::FindSyncGroup(failing) == nullptr;
    }));
    EXPECT_TRUE(Logged(capture, "failed to open stream file!"));
    EXPECT_EQ(COggAudio::PlaySound(&sounds_[0], nullptr, failing), -1);
}

// Only Ogg sounds of loaded groups join a sync group by id.
TEST_F(AudioSyncGroupTest, SoundIdsThatCannotJoinAreRefused) {
    const int32_t group = COggAudio::CreateSyncGroup(false);
    ReportCapture capture;
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 99), -1);
    EXPECT_TRUE(Logged(capture, "Error: no sound exists for soundid 99\n"));
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 0), -1);
    EXPECT_TRUE(Logged(capture, "Error: cannot play uncompressed sounds in a sync group\n"));
    SoundTable.items[0]->compressed = true;
    SoundTable.items[0]->oggData = bytes_[0].data();
    SoundTable.items[0]->oggSize = int32_t(bytes_[0].size());
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 0), 0);
    EXPECT_EQ(Audio_PlayInSyncGroup(group + 1, 0), -1);
}

// The debug display of a paused group: its header, a white bar per queued block with the red
// play marker over the first, and a line per track coloured by the source's state.
TEST_F(AudioSyncGroupTest, TheDebugDisplayShowsBlocksAndTracks) {
    cAudio_Sound* music = SoundTable.items[0];
    music->compressed = true;
    music->oggData = bytes_[0].data();
    music->oggSize = int32_t(bytes_[0].size());
    const int32_t index = COggAudio::CreateSyncGroup(true);
    COggAudio::PlaySound(music, nullptr, index);
    COggAudio::PlaySound(music, nullptr, index);
    COggAudio::StartSyncGroup(index);
    ASSERT_TRUE(WaitFor([&] { return COggAudio::IsSyncGroupPlaying(index); }));
    COggAudio::PauseSyncGroup(index);
    ASSERT_TRUE(WaitFor([&] { return COggAudio::IsSyncGroupPaused(index); }));

    COggAudio::SetDebugSyncGroup(index);
    COggAudio::DrawSyncGroupDebug();
    const std::vector<DebugDrawItem> drawn = Debug_TakeDrawBatch();
    const AudioSyncGroup* group = COggAudio::FindSyncGroup(index);
    const int32_t queued = Mixer_SourceInt(group->source, AL_BUFFERS_QUEUED);
    const int32_t offset = Mixer_SourceInt(group->source, AL_SAMPLE_OFFSET);
    ASSERT_GE(queued, 1);
    ASSERT_EQ(drawn.size(), size_t(queued) + 5);
    EXPECT_EQ(drawn[0].text, "Audio Sync Count " + std::to_string(index + 1) + " Debug " + std::to_string(index) +
                                 ", 2 channels, 0 fails");
    EXPECT_EQ(drawn[0].colour, 0xffffffffu);
    EXPECT_EQ(drawn[0].outlineColour, 0xff000000u);
    for (int32_t i = 0; i < queued; ++i) {
        EXPECT_EQ(drawn[size_t(i) + 1].kind, DebugDrawItem::Rectangle);
        EXPECT_EQ(drawn[size_t(i) + 1].x, 10.0f + 105.0f * float(i));
        EXPECT_EQ(drawn[size_t(i) + 1].y, 100.0f + 2 * DebugLineHeight);
        EXPECT_EQ(drawn[size_t(i) + 1].width, 100.0f);
        EXPECT_EQ(drawn[size_t(i) + 1].colour, 0xffffffffu);
    }
    const DebugDrawItem& marker = drawn[size_t(queued) + 1];
    EXPECT_EQ(marker.colour, 0xff0000ffu);
    EXPECT_EQ(marker.width, 1.0f);
    EXPECT_EQ(marker.x, 10.0f + float(offset * 200 * music->channels / 16384));
    EXPECT_EQ(drawn[size_t(queued) + 2].text, std::to_string(queued) + " buffers queued");
    for (int32_t track = 0; track < 2; ++track) {
        const DebugDrawItem& line = drawn[size_t(queued) + 3 + size_t(track)];
        EXPECT_EQ(line.y, 100.0f + float(4 + track) * DebugLineHeight);
        EXPECT_EQ(line.colour, 0xffff0000u) << "paused";
        const std::string start = "Channel " + std::to_string(track) + " : snd0 : 0 bytes 1 channels " +
                                  std::to_string(music->sampleRate) + " hz synclen 44100 (";
        EXPECT_EQ(line.text.rfind(start, 0), 0u) << line.text;
    }

    COggAudio::SetDebugSyncGroup(-1);
    COggAudio::DrawSyncGroupDebug();
    EXPECT_TRUE(Debug_TakeDrawBatch().empty());
    COggAudio::SetDebugSyncGroup(0);
    COggAudio::DestroySyncGroup(index);
}

}  // namespace
